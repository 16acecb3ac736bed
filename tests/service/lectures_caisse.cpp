/*
 * Compares what a test expects of a register, a set of tabs or a bill with the JSON read back from
 * the device. Each comparison returns one French line per mismatch, such as "fond 4000 au lieu de
 * 5000", and an empty list when everything agrees. Missing or non-integer fields read as 0, so an
 * absent field matches an expected zero.
 */
#include "service/lectures_caisse.h"

#include <nlohmann/json.hpp>

namespace service {
namespace {

long long entierLu(const Json& objet, const char* cle) {
    // `find` on a non-object is avoided; a missing key, or a value that is not an integer, gives
    // 0.
    const auto it = objet.is_object() ? objet.find(cle) : objet.end();
    return it != objet.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

void comparerLu(std::vector<std::string>& ecarts, const std::string& quoi, long long attendu, long long lu) {
    if (attendu != lu) ecarts.push_back(quoi + " " + std::to_string(lu) + " au lieu de " + std::to_string(attendu));
}

} // namespace

std::vector<std::string> ecartsCaisse(const TotauxCaisse& attendu, const Json& lue) {
    // Anything but an object yields a single line, whatever was expected.
    if (!lue.is_object()) return {"rien à lire"};
    std::vector<std::string> ecarts;
    comparerLu(ecarts, "fond", attendu.fond, entierLu(lue, "fond_declare"));
    comparerLu(ecarts, "dépenses", attendu.depenses, entierLu(lue, "depenses"));
    comparerLu(ecarts, "à crédit", attendu.aCredit, entierLu(lue, "a_credit"));
    comparerLu(ecarts, "encaissements", attendu.encaissements, entierLu(lue, "nombre_encaissements"));
    // A non-object "mobile_money" leaves `lu` empty, and a non-integer amount reads as 0.
    const Json mobile = lue.value("mobile_money", Json::object());
    std::map<std::string, long long> lu;
    if (mobile.is_object())
        for (const auto& [moyen, montant] : mobile.items())
            lu[moyen] = montant.is_number_integer() ? montant.get<long long>() : 0;
    // Expected methods with a zero amount are not compared.
    for (const auto& [moyen, montant] : attendu.mobileMoney)
        if (montant != 0) comparerLu(ecarts, moyen, montant, lu.count(moyen) ? lu[moyen] : 0);
    // A method read but never expected must read 0; a non-zero one is reported as the difference
    // from 0.
    for (const auto& [moyen, montant] : lu)
        if (!attendu.mobileMoney.count(moyen)) comparerLu(ecarts, moyen, 0, montant);
    // Counted cash is checked only when the test counted it, and then the device's recorded gap
    // must be 0.
    if (attendu.especesComptees) {
        comparerLu(ecarts, "espèces comptées", *attendu.especesComptees, entierLu(lue, "especes_comptees"));
        comparerLu(ecarts, "écart", 0, entierLu(lue, "ecart"));
    }
    return ecarts;
}

std::vector<std::string> ecartsArdoises(const std::map<std::string, long long>& soldes, const Json& lue) {
    std::map<std::string, long long> lus;
    // Entries without a string "id" are ignored; with duplicate ids the last one wins.
    if (lue.is_array())
        for (const Json& ardoise : lue)
            if (ardoise.is_object() && ardoise.value("id", Json()).is_string())
                lus[ardoise["id"].get<std::string>()] = entierLu(ardoise, "solde");
    std::vector<std::string> ecarts;
    // Only expected tabs are checked: a tab the device has beyond them is not reported.
    for (const auto& [id, solde] : soldes) {
        const auto lu = lus.find(id);
        if (lu == lus.end()) ecarts.push_back("ardoise " + id + " absente");
        else comparerLu(ecarts, "solde de " + id, solde, lu->second);
    }
    return ecarts;
}

std::vector<std::string> ecartsAddition(long long paye, const Json& lue) {
    // The bill is settled when nothing remains to pay at either level, nothing was overpaid, and
    // the total paid equals `paye`.
    if (!lue.is_object()) return {"rien à lire"};
    const Json addition = lue.value("addition", Json::object());
    std::vector<std::string> ecarts;
    comparerLu(ecarts, "reste à payer", 0, entierLu(lue, "reste_a_payer"));
    comparerLu(ecarts, "reste à payer de l’addition", 0, entierLu(addition, "reste_a_payer"));
    comparerLu(ecarts, "trop perçu", 0, entierLu(addition, "trop_percu"));
    comparerLu(ecarts, "payé", paye, entierLu(addition, "total_paye"));
    return ecarts;
}

} // namespace service
