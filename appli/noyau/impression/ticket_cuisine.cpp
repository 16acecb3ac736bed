/*
 * Builds the kitchen or bar ticket: the station, the destination in large print, the creation
 * time, the dishes still to make with options and notes, and the kitchen note. dateHeure gives the
 * dd/MM/yyyy HH:mm text used on every ticket.
 */
#include "noyau/impression/ticket_cuisine.h"

#include "noyau/impression/champs_json.h"

#include <array>
#include <chrono>
#include <stdexcept>

namespace impression {

namespace {

// Left-pads to two characters: 7 gives "07", while 12 stays "12".
std::string deux(long long n) {
    std::string texte = std::to_string(n);
    if (texte.size() < 2) texte.insert(0, 2 - texte.size(), '0');
    return texte;
}

// Only dishes that will not be made are dropped, so the kitchen still sees drafts and lines
// awaiting validation.
bool horsCuisine(const std::string& statut) {
    return statut == "annulee" || statut == "epuisee" || statut == "refusee";
}

// A table wins over the number. A number starting with 'A' is takeaway: "A12" gives "À emporter
// A12", "7" gives "Comptoir 7".
std::string destination(const Json& ticket) {
    const std::string table = champs::texte(ticket, "table");
    if (!table.empty()) return "Table " + table;
    const std::string numero = champs::texte(ticket, "numero");
    if (numero.starts_with('A')) return "À emporter " + numero;
    if (!numero.empty()) return "Comptoir " + numero;
    return "Comptoir";
}

void plats(const Json& lignes, std::vector<Element>& elements) {
    for (const auto& ligne : lignes) {
        if (horsCuisine(champs::texte(ligne, "statut"))) continue;
        elements.push_back(
            LigneTexte{.texte = champs::texte(ligne, "quantite") + " x " + champs::texte(ligne, "nom_plat"),
                       .gras = true,
                       .taille = Taille::haute});
        const auto options = ligne.find("options");
        if (options != ligne.end() && options->is_array() && !options->empty()) {
            elements.push_back(LigneTexte{.texte = champs::joindre(*options), .retrait = 4});
        }
        const std::string note = champs::texte(ligne, "note");
        if (!note.empty()) elements.push_back(LigneTexte{.texte = ">> " + note, .gras = true, .retrait = 4});
    }
}

} // namespace

// The date is taken from the Benin-time instant floored to days. The time comes from what remains
// of that day, floored to minutes, so 9 h 5 gives "09:05".
std::string dateHeure(format::Instant moment) {
    using namespace std::chrono;
    const auto benin = format::heureBenin(moment);
    const auto jour = floor<days>(benin);
    const year_month_day date(jour);
    const hh_mm_ss<minutes> heure(floor<minutes>(benin - jour));
    return deux(static_cast<unsigned>(date.day())) + "/" + deux(static_cast<unsigned>(date.month())) + "/" +
           std::to_string(static_cast<int>(date.year())) + " " + deux(heure.hours().count()) + ":" +
           deux(heure.minutes().count());
}

Ticket ticketCuisine(const Json& ticket) {
    Ticket t;
    auto& e = t.elements;
    e.push_back(LigneTexte{
        .texte = champs::texte(ticket, "poste") == "bar" ? "BAR" : "CUISINE", .gras = true, .centre = true});
    e.push_back(
        LigneTexte{.texte = destination(ticket), .gras = true, .centre = true, .taille = Taille::grande});
    // Defaults to now. An unreadable "cree_le" is dropped silently, whatever std::exception it
    // raises.
    format::Instant cree = format::horloge();
    if (const std::string creeLe = champs::texte(ticket, "cree_le"); !creeLe.empty()) {
        try {
            cree = format::lireInstant(creeLe);
        } catch (const std::exception&) {
        }
    }
    e.push_back(LigneTexte{.texte = dateHeure(cree), .centre = true});
    e.push_back(Trait{});
    plats(champs::objets(ticket, "lignes"), e);
    // The note gets its own rule so it stands apart from the last dish.
    if (const std::string note = champs::texte(ticket, "note_cuisine"); !note.empty()) {
        e.push_back(Trait{});
        e.push_back(LigneTexte{.texte = "Note : " + note, .gras = true});
    }
    e.push_back(Trait{});
    return t;
}

} // namespace impression
