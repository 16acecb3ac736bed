/*
 * Reads what the kitchen board shows from the server's ticket, line and venue JSON: station names
 * and request paths, a ticket's title, a line's detail, the next status, lateness and age. Each
 * reader turns a missing or mistyped member into an empty string, no value, a null pointer or a
 * default number. Parse failures from the path and date helpers are caught here and give no value.
 */
#include "ecrans/cuisine/tickets.h"

#include "noyau/chemins.h"
#include "noyau/lecture.h"

#include <chrono>
#include <stdexcept>

namespace cuisine {

namespace {

// A text, or an integer written out (a table named by its number).
std::string texteOuNombre(const Json& objet, std::string_view cle) {
    // A string is returned as it is, and anything lecture::entier reads as an integer is written
    // out, so 4 gives "4". Any other value gives "".
    const Json* valeur = lecture::membre(objet, cle);
    if (!valeur) return {};
    if (valeur->is_string()) return valeur->get_ref<const std::string&>();
    if (const auto n = lecture::entier(*valeur)) return std::to_string(*n);
    return {};
}

// Empty parts are skipped, so no leading or doubled separator appears: "sans sel", "" and "bien
// cuit" give "sans sel · bien cuit".
void ajouter(std::string& texte, const std::string& partie) {
    if (partie.empty()) return;
    if (!texte.empty()) texte += " · ";
    texte += partie;
}

} // namespace

std::string_view nomPoste(Poste poste) {
    switch (poste) {
    case Poste::cuisine: return "cuisine";
    case Poste::bar: return "bar";
    case Poste::tout: break;
    }
    return "tout";
}

Poste posteDeAppareil(TypeAppareil type) {
    if (type == TypeAppareil::bar) return Poste::bar;
    if (type == TypeAppareil::cuisine) return Poste::cuisine;
    return Poste::tout;
}

std::string titrePoste(Poste poste) {
    switch (poste) {
    case Poste::cuisine: return "Cuisine";
    case Poste::bar: return "Bar";
    case Poste::tout: break;
    }
    return "Cuisine et bar";
}

std::string cheminTickets(Poste poste) {
    // Both stations together ask for the unfiltered list, with no query added.
    if (poste == Poste::tout) return "/cuisine/tickets";
    return chemins::avecRequete("/cuisine/tickets", {{"poste", std::string(nomPoste(poste))}});
}

std::optional<std::string> cheminCarte(const Json& etablissement) {
    const std::string nom = lecture::texte(etablissement, "nom_court");
    if (nom.empty()) return std::nullopt;
    try {
        return "/menus/" + chemins::segment(nom);
    } catch (const std::invalid_argument&) {
        return std::nullopt; // "." or "..": no menu can be named so
    }
}

std::string titre(const Json& ticket) {
    // A table of 0 still gives "Table 0". Only an empty or unreadable table falls through to the
    // order's number.
    if (const std::string table = texteOuNombre(ticket, "table"); !table.empty()) return "Table " + table;
    if (const std::string numero = texteOuNombre(ticket, "numero"); !numero.empty()) return numero;
    return "Comptoir";
}

std::string detail(const Json& ligne) {
    std::string texte;
    if (const Json* options = lecture::membre(ligne, "options"); options && options->is_array())
        for (const Json& option : *options)
            ajouter(texte, lecture::texte(option));
    ajouter(texte, lecture::texte(ligne, "note"));
    return texte;
}

std::string avancer(std::string_view statut) {
    if (statut == "nouveau") return "en_preparation";
    if (statut == "en_preparation") return "pret";
    // Every status other than the first two, "pret" or an unknown one, goes to "remis".
    return "remis";
}

std::int64_t seuilRetard(const Json& etablissement, std::string_view poste) {
    // Any station other than "bar", an empty one included, uses the kitchen threshold.
    const char* cle = poste == "bar" ? "retard_bar_min" : "retard_cuisine_min";
    return lecture::entier(etablissement, cle).value_or(15);
}

std::optional<format::Instant> creation(const Json& ticket) {
    const std::string iso = lecture::texte(ticket, "cree_le");
    if (iso.empty()) return std::nullopt;
    try {
        return format::lireInstant(iso);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

bool enRetard(const Json& ticket, const Json& etablissement, format::Instant maintenant) {
    // The server's flag wins over status and age, so even a ready ticket shows late when the
    // server flags it.
    if (const Json* drapeau = lecture::membre(ticket, "en_retard"); drapeau && drapeau->is_boolean() && drapeau->get<bool>())
        return true;
    const std::string statut = lecture::texte(ticket, "statut");
    // Only tickets still to make, new or in preparation, can become late by age.
    if (statut != "nouveau" && statut != "en_preparation") return false;
    const auto cree = creation(ticket);
    if (!cree) return false;
    using namespace std::chrono;
    // Beyond a million years no ticket is late (and the product below cannot overflow).
    constexpr std::int64_t limite = 525'960'000'000;
    const std::int64_t seuil = seuilRetard(etablissement, lecture::texte(ticket, "poste"));
    // A threshold at or above the limit means never late.
    if (seuil >= limite) return false;
    // Both instants are truncated to microseconds before subtracting.
    const auto ecart = time_point_cast<microseconds>(maintenant) - time_point_cast<microseconds>(*cree);
    // A threshold at or below minus the limit means always late. Otherwise the comparison is
    // strict: with a threshold of 15, a ticket made 15 min 1 s ago is 901,000,000 µs old, more
    // than 900,000,000, so it is late, while one made exactly 15 min ago is not.
    return seuil <= -limite || ecart.count() > seuil * 60'000'000;
}

std::string age(const Json& ticket, bool retard, format::Instant maintenant) {
    const std::string texte = format::depuis(lecture::texte(ticket, "cree_le"), maintenant);
    if (!retard) return texte;
    // A late ticket whose creation time cannot be read still shows "En retard".
    return texte.empty() ? "En retard" : "En retard · " + texte;
}

const Json* platNomme(const Json& carte, std::string_view nom) {
    // Returns the first match, as a pointer into `carte` that lasts only as long as `carte` does.
    for (const Json& categorie : lecture::objets(carte, "categories"))
        for (const Json& plat : lecture::objets(categorie, "plats"))
            if (lecture::texte(plat, "nom") == nom) return &plat;
    return nullptr;
}

} // namespace cuisine
