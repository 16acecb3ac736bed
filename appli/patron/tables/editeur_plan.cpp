/*
 * Edits the table layout of one zone. The state copies the zone's tables into a working JSON list.
 * The drawn plan reports taps, which select a table, and drags, which go through plan::deplacer.
 * The shape buttons call plan::changerForme, and "Tout ranger" clears every position. "Enregistrer
 * le plan" sends corpsPlan with a PUT to the zone's plan path and closes the sheet when the write
 * succeeds. The plan functions change the list in place, so each one is called inside modifier to
 * rebuild the view.
 */
#include "patron/tables/editeur_plan.h"

#include "noyau/chemins.h"
#include "noyau/lecture.h"
#include "noyau/tables.h"
#include "patron/kit/feuille.h"
#include "patron/tables/page_tables.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/occupation.h"
#include "ui/plan_dessine.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"

#include <cmath>

using namespace moteur;
namespace P = CouleursPatron;

namespace plan {

namespace {

// Returns the first table with that id, or null. The pointer points into the vector, so it must
// not outlive a change to the vector.
Json* parId(std::vector<Json>& tables, const std::string& id) {
    for (Json& t : tables)
        if (lecture::texte(t, "id") == id) return &t;
    return nullptr;
}

// A table counts as placed only when both coordinates read as integers.
bool place(const Json& t) {
    return lecture::entier(t, "plan_x").has_value() && lecture::entier(t, "plan_y").has_value();
}

std::string forme(const Json& t) {
    const std::string f = lecture::texte(t, "forme");
    return f.empty() ? std::string("carree") : f;
}

} // namespace

// Writes the automatic layout's positions into the tables that lack coordinates. Values are
// rounded with lround, so 12.5 becomes 13. Coordinates already set are kept, and tables without a
// rectangle are skipped.
void figer(std::vector<Json>& tables) {
    const auto rectangles = disposerPlan(tablesDuPlan<TablePlan>(tables));
    for (Json& t : tables) {
        const auto r = rectangles.find(lecture::texte(t, "id"));
        if (r == rectangles.end()) continue;
        if (!lecture::entier(t, "plan_x")) t["plan_x"] = static_cast<int64_t>(std::lround(r->second.x));
        if (!lecture::entier(t, "plan_y")) t["plan_y"] = static_cast<int64_t>(std::lround(r->second.y));
    }
}

void deplacer(std::vector<Json>& tables, const std::string& id, int x, int y) {
    // Fixing every unplaced table first keeps each one where it was drawn once the moved table
    // gets explicit coordinates. An unknown id still fixes the others but moves nothing.
    figer(tables);
    if (Json* t = parId(tables, id)) {
        (*t)["plan_x"] = x;
        (*t)["plan_y"] = y;
    }
}

void changerForme(std::vector<Json>& tables, const std::string& id, const std::string& nouvelle) {
    Json* t = parId(tables, id);
    if (!t) return;
    (*t)["forme"] = nouvelle;
    // Only a placed table is snapped to the grid for its new shape. An unplaced one keeps no
    // coordinates and stays laid out automatically.
    if (place(*t)) {
        const auto [x, y] = accrocherAuPlan(nouvelle, static_cast<double>(*lecture::entier(*t, "plan_x")),
                                            static_cast<double>(*lecture::entier(*t, "plan_y")));
        (*t)["plan_x"] = x;
        (*t)["plan_y"] = y;
    }
}

// Null coordinates make every table unplaced, so the automatic layout arranges them all again.
// Shapes are kept.
void toutRanger(std::vector<Json>& tables) {
    for (Json& t : tables) {
        t["plan_x"] = nullptr;
        t["plan_y"] = nullptr;
    }
}

// Builds the body {"tables": [{id, plan_x, plan_y, forme}]}. Missing coordinates are sent as null
// and an empty shape as "carree".
Json corpsPlan(const std::vector<Json>& tables) {
    Json liste = Json::array();
    for (const Json& t : tables) {
        const auto x = lecture::entier(t, "plan_x");
        const auto y = lecture::entier(t, "plan_y");
        liste.push_back(Json{{"id", lecture::texte(t, "id")},
                             {"plan_x", x ? Json(*x) : Json(nullptr)},
                             {"plan_y", y ? Json(*y) : Json(nullptr)},
                             {"forme", forme(t)}});
    }
    return Json{{"tables", liste}};
}

} // namespace plan

namespace {

class EtatEditeur : public StateDe<EditeurPlan> {
public:
    std::vector<Json> tablesTravail;
    std::optional<std::string> selection;
    // Tracks the running save, so a second save cannot start while one is in progress.
    Occupation occupation{*this};

    // The zone's tables are copied once. Later edits work only on this copy until it is saved.
    void initialiser() override {
        for (const Json& t : lecture::objets(element().zone, "tables")) tablesTravail.push_back(t);
    }

    // A coroutine. The sheet is closed with true only when the write reports success.
    moteur::TacheLiee enregistrer() {
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const std::string chemin = "/patron/" + chemins::segment(element().etablissement) + "/zones/" +
                                   chemins::segment(lecture::texte(element().zone, "id")) + "/plan";
        auto ecriture = tables::ecrire(conteneur, "PUT", chemin, plan::corpsPlan(tablesTravail), "Plan enregistré.");
        if (co_await std::move(ecriture)) patron::fermerFeuille(contexte(), true);
    }

    PtrElement construire(Contexte&) override {
        PtrElement vue = cree<PlanDessine>(
            tablesDuPlan<TablePlan>(tablesTravail),
            [this](std::size_t i) {
                // Guards against an index past the working list.
                if (i < tablesTravail.size())
                    modifier([&] { selection = lecture::texte(tablesTravail[i], "id"); });
            },
            [this](const std::string& id, int x, int y) {
                // A drag both moves the table and selects it.
                modifier([&] {
                    plan::deplacer(tablesTravail, id, x, y);
                    selection = id;
                });
            },
            selection, Cle("plan"));
        Enfants lignes{boite({.remplissage = Marges::toutes(8),
                              .decoration = DecorationBoite{.couleur = P::blanc.rgba(), .rayons = Rayons::tous(16)},
                              .enfant = vue}),
                       suivi::vide(12)};
        const Json* choisie = nullptr;
        // With duplicate ids, the last matching table is the one shown.
        for (const Json& t : tablesTravail)
            if (selection && lecture::texte(t, "id") == *selection) choisie = &t;
        if (!choisie) {
            lignes.push_back(texte("Une table pas encore placée se range toute seule à la suite des autres.",
                                   {.style = jetons::texte(jetons::t(14, 20), {.couleur = P::attenue})}));
        } else {
            // Same default as plan::forme, so the button for the table's current shape is
            // highlighted.
            const std::string formeActuelle =
                lecture::texte(*choisie, "forme").empty() ? std::string("carree") : lecture::texte(*choisie, "forme");
            lignes.push_back(texte("Forme de la table " + lecture::texte(*choisie, "nom_affiche"),
                                   {.style = jetons::texte(jetons::t(15, 22), {.couleur = P::encre, .graisse = 800})}));
            lignes.push_back(suivi::vide(8));
            Enfants boutons;
            for (const auto& [cle, libelle] :
                 {std::pair{"carree", "Carrée"}, std::pair{"ronde", "Ronde"}, std::pair{"longue", "Longue"}}) {
                const std::string k = cle;
                // The id is captured by value, so each shape button keeps targeting the table that
                // was selected when it was built.
                const std::string id = *selection;
                boutons.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = libelle,
                                 .variante = k == formeActuelle ? Variante::bleu : Variante::secondaire,
                                 .onTap = [this, id, k] { modifier([&] { plan::changerForme(tablesTravail, id, k); }); }},
                    Cle("forme:" + k)));
            }
            lignes.push_back(cree<RangeeRepliee>(8, std::move(boutons)));
        }
        lignes.push_back(suivi::vide(16));
        std::function<void()> sauver;
        // While a save is running, sauver stays empty, so the save button gets no handler.
        if (!occupation.active()) sauver = occupation.sur([this] { return enregistrer(); });
        lignes.push_back(rangee({cree<Bouton>(ChampsBouton{.libelle = "Tout ranger",
                                                           .variante = Variante::secondaire,
                                                           .onTap =
                                                               [this] {
                                                                   // The selection is cleared along with the positions.
                                                                   modifier([&] {
                                                                       plan::toutRanger(tablesTravail);
                                                                       selection.reset();
                                                                   });
                                                               }},
                                              Cle("tout-ranger")),
                                 cree<Etendu>(cree<BoiteTaillee>(std::nullopt, 0.0)),
                                 cree<Bouton>(ChampsBouton{.libelle = "Enregistrer le plan", .onTap = sauver},
                                              Cle("enregistrer-plan"))}));
        return suivi::pile(std::move(lignes));
    }
};

} // namespace

std::unique_ptr<State> EditeurPlan::creerEtat() const {
    return std::make_unique<EtatEditeur>();
}
