/*
 * Turns reading answers and saved drafts into the editable review of categories and lines, and
 * turns the review back into a draft or an import body. accueillir merges each new reading into
 * what is already there. It matches categories by trimmed lower-case name and drops duplicate dish
 * names. reprendre replaces the review with a draft. Prices pass between JSON and the price field
 * through prixDeLecture and prixSaisi. The counts and both outputs only see categories that still
 * hold lines.
 */
#include "patron/carte/revue_carte.h"

#include "noyau/lecture.h"
#include "noyau/format.h"

#include <QString>

#include <cmath>
#include <set>

namespace carte {
namespace revue_carte {
namespace {

// The largest price the review's price field (8 digits) can hold.
constexpr std::int64_t kPrixMax = 99'999'999;

// Comparison key for names, trimmed and lower-cased, so " Boissons" and "boissons" match.
std::string cle(const std::string& nom) {
    return QString::fromStdString(nom).trimmed().toLower().toStdString();
}

std::unique_ptr<moteur::ControleurTexte> champ(const std::string& texte) {
    return std::make_unique<moteur::ControleurTexte>(texte);
}

} // namespace
} // namespace revue_carte

// Turns a read price into field text. aVerifier is set when the value has the wrong type or is out
// of range. Null counts as 0, and floats are truncated, so 1500.9 gives "1500". A zero on a line
// whose flag is already set gives empty text, so the owner must type a price.
std::string prixDeLecture(const Json& prix, bool& aVerifier) {
    std::optional<std::int64_t> valeur;
    if (prix.is_null()) {
        valeur = 0;
    } else if (prix.is_number_integer() || prix.is_number_unsigned()) {
        valeur = lecture::entier(prix);
    } else if (prix.is_number_float()) {
        const double reel = prix.get<double>();
        if (std::isfinite(reel) && reel >= 0 && reel <= static_cast<double>(revue_carte::kPrixMax))
            valeur = static_cast<std::int64_t>(std::trunc(reel));
    }
    if (!valeur || *valeur < 0 || *valeur > revue_carte::kPrixMax) {
        aVerifier = true;
        return {};
    }
    if (*valeur == 0 && aVerifier) return {};
    return std::to_string(*valeur);
}

std::optional<std::int64_t> prixSaisi(const std::string& texte) {
    // Only plain digit strings parse. Allowing at most 18 digits keeps stoll within int64. Empty,
    // signed or spaced text gives nullopt.
    if (texte.empty() || texte.size() > 18 || texte.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(texte);
}

namespace revue_carte {
namespace {

// A line from a reading answer, or from the draft (`brouillon`), where an empty price was saved as
// null and a price of 0 stays "0".
std::shared_ptr<LigneRevue> ligneLue(const Json& plat, bool brouillon) {
    auto ligne = std::make_shared<LigneRevue>();
    ligne->aVerifier = lecture::vrai(plat, "a_verifier");
    const Json* prix = lecture::membre(plat, "prix");
    std::string texte;
    // A reading always goes through prixDeLecture. A draft only does when its price is present and
    // not null, and without the flag passed in, so a saved 0 stays "0" and a saved null stays
    // empty.
    if (!brouillon || (prix && !prix->is_null())) {
        bool marquee = !brouillon && ligne->aVerifier;
        texte = prixDeLecture(prix ? *prix : Json(), marquee);
        ligne->aVerifier = ligne->aVerifier || marquee;
    }
    // Flagged lines start open, ready to edit.
    ligne->ouverte = ligne->aVerifier;
    ligne->nom = champ(lecture::texte(plat, "nom"));
    ligne->prix = champ(texte);
    ligne->description = lecture::texte(plat, "description");
    return ligne;
}

// The categories of an answer or a draft that keep at least one line; a reading's dishes already
// on the menu are left out and counted in `deja`.
Groupes groupesLus(const Json& source, bool brouillon, std::int64_t& deja) {
    Groupes groupes;
    for (const Json& categorie : lecture::objets(source, "categories")) {
        auto groupe = std::make_shared<GroupeRevue>();
        for (const Json& plat : lecture::objets(categorie, "plats")) {
            // Dishes a reading marks as already on the menu are only counted. Drafts never skip
            // any.
            if (!brouillon && lecture::vrai(plat, "deja_la")) {
                ++deja;
                continue;
            }
            groupe->lignes.push_back(ligneLue(plat, brouillon));
        }
        if (groupe->lignes.empty()) continue;
        groupe->nom = champ(lecture::texte(categorie, "nom"));
        // Any station other than "bar" becomes "cuisine".
        groupe->poste = lecture::texte(categorie, "poste") == "bar" ? "bar" : "cuisine";
        groupes.push_back(std::move(groupe));
    }
    return groupes;
}

} // namespace
} // namespace revue_carte

// Merges a reading into the review and returns how many lines it added.
int RevueCarte::accueillir(const Json& reponse) {
    std::int64_t deja = 0;
    Groupes nouveaux = revue_carte::groupesLus(reponse, false, deja);
    const std::string lue = lecture::texte(reponse, "source");
    source = lue.empty() ? "texte" : lue;
    // The already-there count adds to the previous one only when a review exists. A first reading
    // replaces it.
    dejaLa = deja + (groupes ? dejaLa : 0);
    // Once a poor-quality reading arrives, faible stays set for the rest of the review.
    if (lecture::texte(reponse, "qualite") == "faible") faible = true;
    // A reading with no lines to keep still updates the source, the count and the quality, and
    // leaves groupes unset if it was unset.
    if (nouveaux.empty()) return 0;

    // The copy shares the existing group objects, so lines pushed into a matched group change the
    // review's own group.
    Groupes resultat = groupes ? *groupes : Groupes{};
    int ajoutees = 0;
    for (auto& nouveau : nouveaux) {
        const std::string k = revue_carte::cle(nouveau->nom->texte());
        std::shared_ptr<GroupeRevue> cible;
        // A named category joins the existing one with the same key. An unnamed one joins the last
        // category if that has the same station; otherwise it is appended.
        if (!k.empty()) {
            for (const auto& g : resultat)
                if (revue_carte::cle(g->nom->texte()) == k) {
                    cible = g;
                    break;
                }
        } else if (!resultat.empty() && resultat.back()->poste == nouveau->poste) {
            cible = resultat.back();
        }
        if (!cible) {
            ajoutees += static_cast<int>(nouveau->lignes.size());
            resultat.push_back(std::move(nouveau));
            continue;
        }
        std::set<std::string> connues;
        for (const auto& l : cible->lignes)
            connues.insert(revue_carte::cle(l->nom->texte()));
        for (auto& ligne : nouveau->lignes)
            if (connues.insert(revue_carte::cle(ligne->nom->texte())).second) {
                cible->lignes.push_back(std::move(ligne));
                ++ajoutees;
            }
        // The merged category's name and the dropped duplicates go with `nouveau`.
    }
    groupes = std::move(resultat);
    return ajoutees;
}

// Replaces the review with a draft that yields at least one line. Anything else returns false and
// leaves the review untouched.
bool RevueCarte::reprendre(const Json& brouillon) {
    if (!brouillon.is_object()) return false;
    std::int64_t inutile = 0;
    Groupes repris_ = revue_carte::groupesLus(brouillon, true, inutile);
    if (repris_.empty()) return false;
    groupes = std::move(repris_);
    const std::string lue = lecture::texte(brouillon, "source");
    source = lue.empty() ? "texte" : lue;
    const Json* deja = lecture::membre(brouillon, "deja_la");
    bool marquer = false;
    // deja_la is read through prixDeLecture, so a missing, negative, non-numeric or out-of-range
    // value becomes 0.
    const std::string texteDeja = deja ? prixDeLecture(*deja, marquer) : std::string();
    dejaLa = texteDeja.empty() ? 0 : std::stoll(texteDeja);
    repris = true;
    return true;
}

// Categories emptied by removals are skipped here, and so in every count and output below.
std::vector<std::shared_ptr<GroupeRevue>> RevueCarte::categoriesPleines() const {
    std::vector<std::shared_ptr<GroupeRevue>> pleines;
    if (groupes)
        for (const auto& g : *groupes)
            if (!g->lignes.empty()) pleines.push_back(g);
    return pleines;
}

int RevueCarte::total() const {
    int n = 0;
    for (const auto& g : categoriesPleines())
        n += static_cast<int>(g->lignes.size());
    return n;
}

int RevueCarte::aVerifier() const {
    int n = 0;
    for (const auto& g : categoriesPleines())
        for (const auto& l : g->lignes)
            n += l->aVerifier ? 1 : 0;
    return n;
}

Json RevueCarte::brouillon() const {
    Json categories = Json::array();
    for (const auto& g : categoriesPleines()) {
        Json plats = Json::array();
        for (const auto& l : g->lignes) {
            // An empty or non-digit price is saved as null, which ligneLue reads back as empty
            // text.
            const auto prix = prixSaisi(l->prix->texte());
            plats.push_back(Json{{"nom", l->nom->texte()},
                                 {"prix", prix ? Json(*prix) : Json()},
                                 {"description", l->description},
                                 {"a_verifier", l->aVerifier}});
        }
        categories.push_back(Json{{"nom", g->nom->texte()}, {"poste", g->poste}, {"plats", std::move(plats)}});
    }
    return Json{{"source", source}, {"deja_la", dejaLa}, {"categories", std::move(categories)}};
}

// The import body has trimmed names and no flags. A price that does not parse is sent as 0.
Json RevueCarte::corpsImport() const {
    Json categories = Json::array();
    for (const auto& g : categoriesPleines()) {
        Json plats = Json::array();
        for (const auto& l : g->lignes)
            plats.push_back(Json{{"nom", format::rogne(l->nom->texte())},
                                 {"prix", prixSaisi(l->prix->texte()).value_or(0)},
                                 {"description", l->description}});
        categories.push_back(Json{{"nom", format::rogne(g->nom->texte())}, {"poste", g->poste}, {"plats", std::move(plats)}});
    }
    return Json{{"source", source}, {"categories", std::move(categories)}};
}

// Returns the first problem found, checking for an unnamed category before any line missing a name
// or a price.
std::optional<std::string> RevueCarte::refusImport(const std::string& mot) const {
    const auto pleines = categoriesPleines();
    for (const auto& g : pleines)
        if (format::rogne(g->nom->texte()).empty()) return "Donnez un nom à chaque catégorie.";
    for (const auto& g : pleines)
        for (const auto& l : g->lignes)
            if (format::rogne(l->nom->texte()).empty() || l->prix->texte().empty())
                return "Chaque " + mot + " a besoin d’un nom et d’un prix.";
    return std::nullopt;
}

} // namespace carte
