// Loyalty: the rewards a customer can take, found by phone number, and their uses on a bill (which
// spend the customer's points) and the cancellation of a use (which gives them back).
#include "serveur/module.h"

#include <nlohmann/json.hpp>

namespace essai::lieu {
namespace {

// The last 8 digits of a number: "+229 97 00 00 11" and "97000011" are one customer.
std::string numeroCourt(const std::string& telephone) {
    // Keeps only the digits, then the last eight: "+229 97 00 00 11" gives 22997000011 and then
    // 97000011. Fewer than eight digits are kept whole, and a number without digits gives an empty
    // string.
    std::string chiffres;
    for (char c : telephone)
        if (c >= '0' && c <= '9') chiffres += c;
    return chiffres.size() > 8 ? chiffres.substr(chiffres.size() - 8) : chiffres;
}

// Returns the array under cle, replacing a missing or non-array value with an empty array.
Json& liste(Json& etat, const char* cle) {
    if (!etat.contains(cle) || !etat[cle].is_array()) etat[cle] = Json::array();
    return etat[cle];
}

const Json* client(const Json& etat, const std::string& telephone) {
    const std::string court = numeroCourt(telephone);
    // An empty short number never matches, so a blank phone finds no customer. Otherwise the first
    // stored customer with the same short number is returned.
    if (court.empty() || !etat.contains("fidelite_clients")) return nullptr;
    for (const Json& c : etat["fidelite_clients"])
        if (numeroCourt(texte(c, "telephone")) == court) return &c;
    return nullptr;
}

// GET /fidelite/recompenses?telephone=: the balance and the rewards the points pay for, in the
// programme's order.
Json recompenses(const Lecture& l) {
    const std::string telephone = l.parametre("telephone");
    const Json* c = client(l.etat, telephone);
    const long long solde = c ? entier(*c, "solde") : 0;
    Json offertes = Json::array();
    // Rewards are listed in stored order when their cost is within the balance, and an unknown
    // customer gets none with a balance of 0. With the seeded programme, a balance of 420 shows
    // all four rewards, while 40 shows none because the cheapest costs 50.
    for (const Json& r : l.etat.value("recompenses", Json::array()))
        if (c && entier(r, "points") <= solde) {
            Json vue{{"id", r.value("id", Json())}, {"libelle", r.value("libelle", Json())}, {"type", r.value("type", Json())}};
            if (r.contains("valeur")) vue["valeur"] = r["valeur"];
            if (r.contains("plafond")) vue["plafond"] = r["plafond"];
            offertes.push_back(std::move(vue));
        }
    // Echoes the stored number when the customer is found, otherwise the number that was asked.
    return Json{{"telephone", c ? texte(*c, "telephone") : telephone}, {"solde", solde}, {"recompenses", offertes}};
}

std::optional<Json> lireFidelite(const Lecture& l) {
    if (l.segments == std::vector<std::string>{"fidelite", "recompenses"}) return recompenses(l);
    return std::nullopt;
}

// Loyalty has no register operation, so every operation type goes unhandled here.
std::optional<Json> appliquerFidelite(Operation&) {
    return std::nullopt;
}

std::pair<int, Json> erreur(int statut, const std::string& code, const std::string& message) {
    return {statut, Json{{"code", code}, {"message", message}}};
}

// POST /fidelite/utilisations: the customer's points pay for the reward; one use per "cle".
std::pair<int, Json> utiliser(EcritureAppareil& e) {
    Json& utilisations = liste(e.etat, "fidelite_utilisations");
    const std::string cle = texte(e.corps, "cle");
    // A repeated cle returns the first use's id before any check, so a replay never spends points
    // twice.
    for (const Json& u : utilisations)
        if (!cle.empty() && texte(u, "cle") == cle) return {200, Json{{"utilisation", u["id"]}}};
    const Json* recompense = parId(liste(e.etat, "recompenses"), texte(e.corps, "recompense"));
    Json* c = nullptr;
    // Unlike client(), this loop keeps the last customer whose short number matches.
    for (Json& x : liste(e.etat, "fidelite_clients"))
        if (numeroCourt(texte(x, "telephone")) == numeroCourt(texte(e.corps, "telephone"))) c = &x;
    // Exactly one of session and commande must be given; both or neither are refused.
    if (cle.empty() || texte(e.corps, "session").empty() == texte(e.corps, "commande").empty())
        return erreur(422, "donnees_invalides", "Données invalides.");
    if (!recompense || !c) return erreur(404, "recompense_introuvable", "Récompense introuvable pour ce client.");
    if (entier(*c, "solde") < entier(*recompense, "points"))
        return erreur(422, "points_insuffisants", "Le client n’a plus assez de points pour cette récompense.");
    (*c)["solde"] = entier(*c, "solde") - entier(*recompense, "points");
    // Ids follow the count of uses: with two already recorded, the next one is u-3.
    const std::string id = "u-" + std::to_string(utilisations.size() + 1);
    utilisations.push_back({{"id", id},
                            {"cle", cle},
                            {"recompense", (*recompense)["id"]},
                            {"telephone", (*c)["telephone"]},
                            {"points", entier(*recompense, "points")},
                            {"session", e.corps.value("session", Json())},
                            {"commande", e.corps.value("commande", Json())},
                            {"statut", "utilisee"},
                            {"cree_le", e.maintenant}});
    return {200, Json{{"utilisation", id}}};
}

// POST /fidelite/utilisations/<id>/annulation: the points come back; cancelling twice is harmless.
std::pair<int, Json> annuler(EcritureAppareil& e, const std::string& id) {
    Json* u = parId(liste(e.etat, "fidelite_utilisations"), id);
    if (!u) return erreur(404, "introuvable", "Ressource introuvable.");
    // Only the first cancellation changes anything; a second one still answers 200 with annulee
    // and gives nothing back.
    if (texte(*u, "statut") != "annulee") {
        (*u)["statut"] = "annulee";
        (*u)["annulee_le"] = e.maintenant;
        // Gives the points back to every customer whose short number matches the use's phone.
        for (Json& c : liste(e.etat, "fidelite_clients"))
            if (numeroCourt(texte(c, "telephone")) == numeroCourt(texte(*u, "telephone")))
                c["solde"] = entier(c, "solde") + entier(*u, "points");
    }
    return {200, Json{{"utilisation", id}, {"statut", "annulee"}}};
}

} // namespace

// Routes POST /fidelite/utilisations and /fidelite/utilisations/<id>/annulation; any other path
// gives nullopt.
std::optional<std::pair<int, Json>> ecrireFidelite(EcritureAppareil& e) {
    const auto& s = e.segments;
    if (s == std::vector<std::string>{"fidelite", "utilisations"}) return utiliser(e);
    if (s.size() == 4 && s[0] == "fidelite" && s[1] == "utilisations" && s[3] == "annulation")
        return annuler(e, s[2]);
    return std::nullopt;
}

void semerFidelite(Json& etat) {
    // Replaces any rewards already set. The array order is the order in which recompenses lists
    // the rewards.
    etat["recompenses"] = Json::array({
        {{"id", "rc-1000"}, {"libelle", "1 000 F offerts sur l’addition"}, {"type", "remise_montant"},
         {"valeur", 1000}, {"points", 100}},
        {{"id", "rc-10"}, {"libelle", "−10 % sur l’addition (jusqu’à 2 000 F)"}, {"type", "remise_pourcentage"},
         {"valeur", 10}, {"plafond", 2000}, {"points", 150}},
        {{"id", "rc-sodabi"}, {"libelle", "Un sodabi offert"}, {"type", "plat_offert"}, {"points", 50}},
        {{"id", "rc-15"}, {"libelle", "−15 % sur l’addition"}, {"type", "remise_pourcentage"}, {"valeur", 15},
         {"points", 300}},
    });
    etat["fidelite_clients"] = Json::array({
        {{"telephone", "+22997000011"}, {"prenom", "Adjoa"}, {"solde", 420}},
        {{"telephone", "+22996000022"}, {"prenom", "Kossi"}, {"solde", 40}},
    });
}

const Module fidelite{lireFidelite, appliquerFidelite};

} // namespace essai::lieu
