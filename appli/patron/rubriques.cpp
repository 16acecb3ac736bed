/*
 * Holds the owner space's section catalogue and the icon markup it uses. Each list or single
 * section is a function-local static built on its first call and returned by reference, so callers
 * share one copy for the program's life. `rubriquesVisibles` copies the main list, appends the
 * extras on request, then drops and swaps entries by role and by shop mode. `hebergee` checks a
 * path against its own fixed list rather than against the catalogue. The `k…` icon strings have
 * internal linkage and reach other code only through the sections, while `icones` exports three
 * more.
 */
#include "patron/rubriques.h"

#include <algorithm>
#include <array>

namespace {

// SVG child elements with no outer `<svg>` tag, stored as the `icone` of one section; the drawing
// code supplies the wrapper.
const std::string kAujourdhui = R"(<path d="M3 3v18h18"/><path d="M8 17v-5"/><path d="M13 17V8"/><path d="M18 17v-9"/>)";
const std::string kCarte =
    R"(<path d="M4 3v7a3 3 0 0 0 6 0V3"/><path d="M7 3v18"/><path d="M17 21V3c-2 1-3 4-3 8h3"/>)";
const std::string kTables = R"(<rect x="3" y="3" width="7" height="7" rx="1"/><rect x="14" y="3" width="7" height="7" rx="1"/>)"
                            R"(<rect x="3" y="14" width="7" height="7" rx="1"/><rect x="14" y="14" width="7" height="7" rx="1"/>)";
const std::string kEquipe = R"(<circle cx="9" cy="8" r="3"/><path d="M3 20a6 6 0 0 1 12 0"/>)"
                            R"(<circle cx="17" cy="9" r="2.5"/><path d="M16 14a5 5 0 0 1 5 6"/>)";
const std::string kValidations = R"(<path d="M6 9a6 6 0 0 1 12 0c0 6 2 8 2 8H4s2-2 2-8"/><path d="M10 21a2 2 0 0 0 4 0"/>)";
const std::string kAVerifier = R"(<path d="M12 3 2 20h20z"/><path d="M12 10v4"/><path d="M12 17h.01"/>)";
const std::string kClotures =
    R"(<rect x="3" y="7" width="18" height="13" rx="2"/><path d="M16 14h2"/><path d="M5 7l11-4 1 4"/>)";
const std::string kArdoises =
    R"(<rect x="4" y="3" width="12" height="18" rx="2"/><path d="M8 8h4"/><path d="M8 12h4"/><path d="m21 6-3 12-1 2-1-2 3-12z"/>)";
const std::string kRapports =
    R"(<rect x="4" y="3" width="16" height="18" rx="2"/><path d="M4 9h16"/><path d="M4 15h16"/><path d="M10 3v18"/>)";
const std::string kJournal =
    R"(<path d="M2 5h7a3 3 0 0 1 3 3v12a2 2 0 0 0-2-2H2z"/><path d="M22 5h-7a3 3 0 0 0-3 3v12a2 2 0 0 1 2-2h8z"/>)";
const std::string kStock = R"(<path d="m12 2 9 5v10l-9 5-9-5V7z"/><path d="m3 7 9 5 9-5"/><path d="M12 12v10"/>)";
const std::string kFactures =
    R"(<path d="M5 2h14v20l-3-2-2 2-2-2-2 2-2-2-3 2z"/><path d="M9 7h6"/><path d="M9 11h6"/><path d="M10 15h4"/>)";
const std::string kFidelite = R"(<rect x="3" y="8" width="18" height="4" rx="1"/><path d="M5 12v9h14v-9"/>)"
                              R"(<path d="M12 8v13"/><path d="M12 8c-2-4-6-4-6-1.5S9 8 12 8c3 0 6-1 6-1.5S14 4 12 8"/>)";
const std::string kAppareils = R"(<rect x="6" y="2" width="12" height="20" rx="2"/><path d="M11 18h2"/>)";
const std::string kReglages = R"(<circle cx="12" cy="12" r="3"/><path d="M12 2v3M12 19v3M2 12h3M19 12h3)"
                              R"(M4.9 4.9 7 7M17 17l2.1 2.1M4.9 19.1 7 17M17 7l2.1-2.1"/>)";
const std::string kPersonnel = R"(<circle cx="9" cy="7" r="4"/><path d="M2 21a7 7 0 0 1 14 0"/><path d="m16 11 2 2 4-4"/>)";
const std::string kAchats = R"(<path d="M2 6h12v11H2z"/><path d="M14 10h4l3 3v4h-7"/>)"
                            R"(<circle cx="6" cy="18" r="2"/><circle cx="17" cy="18" r="2"/>)";
const std::string kOffres = R"(<path d="M19 5 5 19"/><circle cx="6.5" cy="6.5" r="2.5"/><circle cx="17.5" cy="17.5" r="2.5"/>)";
const std::string kVentes = R"(<path d="M3 12h4l3-8 4 16 3-8h4"/>)";
const std::string kClients = R"(<rect x="4" y="2" width="16" height="20" rx="2"/><circle cx="12" cy="10" r="3"/>)"
                             R"(<path d="M8 17a4 4 0 0 1 8 0"/><path d="M2 7h2M2 12h2M2 17h2"/>)";
const std::string kArticles = R"(<path d="M3 9h18l-2 11H5z"/><path d="m8 9 4-6 4 6"/><path d="M9 13v4M15 13v4"/>)";
const std::string kGroupe = R"(<path d="M3 9l2-6h14l2 6"/><path d="M3 9a3 3 0 0 0 6 0 3 3 0 0 0 6 0 3 3 0 0 0 6 0"/>)"
                            R"(<path d="M5 12v9h14v-9"/><path d="M10 21v-5h4v5"/>)";
const std::string kPlus = R"(<rect x="5" y="4" width="14" height="18" rx="2"/><path d="M9 2h6v4H9z"/><path d="m9 14 2 2 4-4"/>)";

} // namespace

namespace icones {
// Defined outside the anonymous namespace so that the `extern` declarations in the header link to
// these three strings.
const std::string menu = R"(<path d="M4 6h16M4 12h16M4 18h16"/>)";
const std::string sortie = R"(<path d="M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4"/><path d="m16 17 5-5-5-5"/><path d="M21 12H9"/>)";
const std::string retour = R"(<path d="M19 12H5"/><path d="m12 19-7-7 7-7"/>)";
} // namespace icones

namespace rubriques {

// The order here is the display order, since `rubriquesVisibles` keeps it. The fourth field
// decides whether a non-"patron" role sees the entry, and the fifth whether it becomes a bottom
// tab.
const std::vector<Rubrique>& principales() {
    static const std::vector<Rubrique> liste{
        {"", "Aujourd’hui", kAujourdhui, true, true},
        {"/carte", "Carte", kCarte, true, true},
        {"/tables", "Tables et QR", kTables, true, true},
        {"/equipe", "Équipe", kEquipe, false, true},
        {"/validations", "Validations", kValidations, false, false},
        {"/a-verifier", "À vérifier", kAVerifier, false, false},
        {"/clotures", "Clôtures", kClotures, true, false},
        {"/ardoises", "Ardoises", kArdoises, true, false},
        {"/rapports", "Rapports et export", kRapports, true, false},
        {"/journal", "Journal", kJournal, false, false},
        {"/stock", "Stock", kStock, false, false},
        {"/factures-normalisees", "Facture normalisée", kFactures, false, false},
        {"/fidelite", "Zimo Fidélité", kFidelite, false, false},
        {"/appareils", "Appareils", kAppareils, false, false},
        {"/reglages", "Réglages", kReglages, false, false},
    };
    return liste;
}

// Appended after the main list only when the caller asks for extras. Three of the five (personnel,
// achats, ventes) are open to managers.
const std::vector<Rubrique>& extras() {
    static const std::vector<Rubrique> liste{
        {"/personnel", "Personnel", kPersonnel, true, false},
        {"/achats", "Achats et marges", kAchats, true, false},
        {"/offres", "Offres", kOffres, false, false},
        {"/ventes", "Ventes en détail", kVentes, true, false},
        {"/clients", "Clients", kClients, false, false},
    };
    return liste;
}

const Rubrique& articles() {
    // Keeps the path "/carte" and the same two flags as "Carte", so swapping it in changes only
    // the title and the icon, not the route or who sees it.
    static const Rubrique r{"/carte", "Articles", kArticles, true, true};
    return r;
}

const Rubrique& groupe() {
    // Not in either list, so `rubriquesVisibles` never returns it; its path is still accepted by
    // `hebergee`.
    static const Rubrique r{"/groupe", "Tous mes établissements", kGroupe, false, false};
    return r;
}

const Rubrique& plus() {
    static const Rubrique r{"/plus", "Plus", kPlus, false, false};
    return r;
}

// The 22 paths are the 15 main ones, the 5 extras, "/groupe" and "/plus". The test is an exact
// whole-string match, so "/carte/1" or "/Carte" returns false. Order does not matter for the
// linear search.
bool hebergee(std::string_view chemin) {
    static constexpr std::array<std::string_view, 22> chemins{
        "",         "/validations", "/a-verifier", "/clotures", "/journal", "/equipe",
        "/ardoises", "/appareils",  "/reglages",   "/stock",    "/carte",   "/tables",
        "/rapports", "/factures-normalisees", "/fidelite", "/personnel", "/achats", "/offres",
        "/ventes",  "/clients",     "/groupe",     "/plus"};
    return std::find(chemins.begin(), chemins.end(), chemin) != chemins.end();
}

} // namespace rubriques

// Worked case: role "gerant", no extras, shop. Of the main list only "", "/carte", "/tables",
// "/clotures", "/ardoises" and "/rapports" pass the role test. "/tables" is then dropped and
// "/carte" becomes "Articles", which gives 5 sections. With extras the count is 8. Any role string
// other than exactly "patron", including an empty one, is filtered as a manager.
std::vector<Rubrique> rubriquesVisibles(std::string_view role, bool extras, bool boutique) {
    // Taken by value, so inserting the extras never alters the shared static list.
    std::vector<Rubrique> liste = rubriques::principales();
    if (extras) liste.insert(liste.end(), rubriques::extras().begin(), rubriques::extras().end());
    std::vector<Rubrique> visibles;
    for (const Rubrique& r : liste) {
        if (role != "patron" && !r.gerants) continue;
        if (boutique && r.chemin == "/tables") continue;
        // The swap happens after the role check, which is sound only because "Articles" carries
        // the same `gerants` flag as "Carte".
        visibles.push_back(boutique && r.chemin == "/carte" ? rubriques::articles() : r);
    }
    return visibles;
}
