/*
 * Reads and writes printer records in the JSON form that the device setting stores, and checks the
 * address a printer is reached at. Enums are written as names, found by their position in two
 * string tables. depuis is lenient about ranges and unknown names but throws std::invalid_argument
 * for a wrongly typed key. imprimantesDepuisTexte applies depuis to every element, so one bad
 * record rejects the whole list. json and texteImprimantes write the same keys back out.
 */
#include "noyau/impression/imprimante.h"

#include "noyau/uuid.h"

#include <QString>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace impression {

namespace {

// Indexed by the enum's underlying value, so the order must match the declaration of Usage (and of
// Liaison below). A new enumerator needs its name at the same position.
constexpr std::array<std::string_view, 3> nomsUsages{"cuisine", "bar", "caisse"};
constexpr std::array<std::string_view, 4> nomsLiaisons{"reseau", "bluetooth", "usb", "windows"};

[[noreturn]] void malFormeImprimante(std::string_view cle) {
    throw std::invalid_argument("Imprimante enregistrée illisible : « " + std::string(cle) + " » mal formé.");
}

// Only a string is accepted. A number such as 5 under "nom" throws instead of being converted,
// unlike the lenient reading of liaison and usages.
std::string texteOuVide(const Json& objet, std::string_view cle, std::string defaut) {
    const auto it = objet.find(cle);
    if (it == objet.end() || it->is_null()) return defaut;
    if (!it->is_string()) malFormeImprimante(cle);
    return it->get<std::string>();
}

// An integer member: `defaut` when absent or null; throws for a value that is not an integer.
std::int64_t entierOu(const Json& objet, std::string_view cle, std::int64_t defaut) {
    const auto it = objet.find(cle);
    if (it == objet.end() || it->is_null()) return defaut;
    if (!it->is_number_integer()) malFormeImprimante(cle);
    // An unsigned value that an int64 cannot hold saturates instead of wrapping. For example,
    // 18446744073709551615 reads as the int64 maximum, which depuis then turns into portParDefaut
    // or clamps to colonnesMax.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(v);
    }
    return it->get<std::int64_t>();
}

// Goes through QString so that trimmed() removes Unicode whitespace as well as ASCII spaces, then
// converts back to UTF-8.
std::string rogne(std::string_view texte) {
    return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())).trimmed().toStdString();
}

} // namespace

std::string nomUsage(Usage usage) {
    // at() throws std::out_of_range for a value cast from an integer outside the enum.
    return std::string(nomsUsages.at(static_cast<std::size_t>(usage)));
}
std::string nomLiaison(Liaison liaison) {
    return std::string(nomsLiaisons.at(static_cast<std::size_t>(liaison)));
}

std::optional<Usage> usageNomme(std::string_view nom) {
    for (std::size_t i = 0; i < nomsUsages.size(); ++i) {
        if (nomsUsages[i] == nom) return static_cast<Usage>(i);
    }
    return std::nullopt;
}

std::optional<Liaison> liaisonNommee(std::string_view nom) {
    for (std::size_t i = 0; i < nomsLiaisons.size(); ++i) {
        if (nomsLiaisons[i] == nom) return static_cast<Liaison>(i);
    }
    return std::nullopt;
}

// A present id is kept exactly as given; only nullopt draws a fresh uuid7.
Imprimante::Imprimante(std::optional<std::string> id_) : id(id_ ? std::move(*id_) : uuid7()) {}

bool Imprimante::sert(Usage usage) const {
    return std::find(usages.begin(), usages.end(), usage) != usages.end();
}

void Imprimante::ajouterUsage(Usage usage) {
    // A linear search is enough for at most three usages, and it keeps the first-appearance order.
    if (!sert(usage)) usages.push_back(usage);
}

Imprimante Imprimante::depuis(const Json& objet) {
    if (!objet.is_object()) throw std::invalid_argument("Imprimante enregistrée illisible : objet attendu.");
    const auto id = objet.find("id");
    std::optional<std::string> lu;
    // An "id" that is present but not a string throws here. An absent or null id gives the printer
    // a new id on every read, so that printer changes id each time the list is loaded.
    if (id != objet.end() && !id->is_null()) lu = texteOuVide(objet, "id", {});
    Imprimante i(std::move(lu));
    i.nom = texteOuVide(objet, "nom", {});
    i.adresse = texteOuVide(objet, "adresse", {});
    // A stored list may hold anything: a port outside TCP's range is the default one, and the paper
    // width is brought into what a ticket printer can have (a ticket is laid out on it).
    const std::int64_t port = entierOu(objet, "port", portParDefaut);
    // Worked example: 70000 or 0 gives 9100, and 631 stays 631.
    i.port = port >= 1 && port <= 65535 ? static_cast<int>(port) : portParDefaut;
    // Worked example: 10 becomes 16, 200 becomes 96, and an absent key gives 48.
    i.colonnes = static_cast<int>(std::clamp<std::int64_t>(entierOu(objet, "colonnes", colonnesParDefaut),
                                                           colonnesMin, colonnesMax));
    // A non-string or unknown liaison does not throw: a non-string leaves the default reseau, and
    // an unknown name maps to reseau.
    if (const auto liaison = objet.find("liaison"); liaison != objet.end() && liaison->is_string()) {
        i.liaison = liaisonNommee(liaison->get_ref<const std::string&>()).value_or(Liaison::reseau);
    }
    // Worked example: ["bar","bar",3,"x","cuisine"] reads as [bar, cuisine]. Only a non-array
    // value throws.
    if (const auto usages = objet.find("usages"); usages != objet.end() && !usages->is_null()) {
        if (!usages->is_array()) malFormeImprimante("usages");
        for (const auto& nom : *usages) {
            if (!nom.is_string()) continue;
            if (const auto usage = usageNomme(nom.get_ref<const std::string&>())) i.ajouterUsage(*usage);
        }
    }
    // True only when the key holds a boolean equal to `attendu`. So automatique is on unless it is
    // explicitly false, and sans_accents and tiroir are off unless explicitly true. Any
    // non-boolean value gives the default.
    const auto drapeau = [&](std::string_view cle, bool attendu) {
        const auto it = objet.find(cle);
        return it != objet.end() && it->is_boolean() && it->get<bool>() == attendu;
    };
    i.automatique = !drapeau("automatique", false);
    i.sansAccents = drapeau("sans_accents", true);
    i.tiroir = drapeau("tiroir", true);
    return i;
}

Json Imprimante::json() const {
    Json usagesJson = Json::array();
    for (Usage usage : usages)
        usagesJson.push_back(nomUsage(usage));
    return Json{{"id", id},
                {"nom", nom},
                {"adresse", adresse},
                {"liaison", nomLiaison(liaison)},
                {"port", port},
                {"colonnes", colonnes},
                {"usages", std::move(usagesJson)},
                {"automatique", automatique},
                {"sans_accents", sansAccents},
                {"tiroir", tiroir}};
}

bool adresseValable(std::string_view adresse) {
    const std::string net = rogne(adresse);
    int parties = 0;
    std::size_t debut = 0;
    while (true) {
        // find gives npos when no dot remains; clamping to the size makes the rest of the text the
        // last part.
        const std::size_t fin = std::min(net.find('.', debut), net.size());
        const std::string_view partie(net.data() + debut, fin - debut);
        if (partie.empty() || partie.size() > 3) return false;
        int valeur = 0;
        for (char c : partie) {
            if (c < '0' || c > '9') return false;
            valeur = valeur * 10 + (c - '0');
        }
        if (valeur > 255) return false;
        ++parties;
        if (fin == net.size()) break;
        debut = fin + 1;
    }
    return parties == 4;
}

// Bluetooth, USB and Windows links only need a non-blank address, since their addresses are not
// IPv4.
bool branchementValable(Liaison liaison, std::string_view adresse) {
    if (liaison == Liaison::reseau) return adresseValable(adresse);
    return !rogne(adresse).empty();
}

std::vector<Imprimante> imprimantesDepuisTexte(std::string_view texte) {
    const Json liste = decoderJson(texte);
    if (!liste.is_array()) {
        throw std::invalid_argument("La liste des imprimantes de cet appareil est illisible.");
    }
    std::vector<Imprimante> imprimantes;
    imprimantes.reserve(liste.size());
    for (const auto& objet : liste)
        imprimantes.push_back(Imprimante::depuis(objet));
    return imprimantes;
}

std::string texteImprimantes(const std::vector<Imprimante>& imprimantes) {
    Json liste = Json::array();
    for (const auto& imprimante : imprimantes)
        liste.push_back(imprimante.json());
    return liste.dump();
}

} // namespace impression
