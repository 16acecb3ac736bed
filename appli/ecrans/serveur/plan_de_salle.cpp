/*
 * Shows the room's tables, either as a lazy grid of coloured tiles or as a drawn plan, with zone
 * tabs and a colour legend. `PlanDeSalle`'s state reads the team, the module offer and the
 * list/plan choice from providers. It keeps the tables of the chosen zone and hands them to
 * `GrilleTables` or `PlanDessine` with a single tap handler. A tap on an occupied table passes its
 * session to the element's `ouvrir` callback. A tap on a free table first sends "session.ouvrir",
 * reusing per-table identifiers until an opening is recorded. Each table's colour code drives its
 * tile look, its label and the legend.
 */
#include "ecrans/serveur/plan_de_salle.h"

#include "ecrans/commun/agir.h"
#include "ecrans/serveur/options_agir.h"
#include "ecrans/commun/bandeau.h"
#include "ecrans/commun/entete.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/modules/modules.h"
#include "etat/equipe.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/tables.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bordure_tirets.h"
#include "ui/bouton.h"
#include "ui/onglets.h"
#include "ui/plan_dessine.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/defilement/grille_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include <map>

using namespace moteur;

// Shared holder of the list/plan choice. The view buttons call `choisir` on it, and the room state
// watches it to pick the drawing.
const FournisseurNotifier<VueSalle> salleEnPlanProvider;

// Flattens the tables of every zone in zone order. The result is empty when there is no room
// reading or the reading has no "zones".
std::vector<Json> tablesDe(const std::optional<Json>& salle) {
    std::vector<Json> tables;
    if (!salle) return tables;
    for (const Json& zone : lecture::objets(*salle, "zones"))
        for (const Json& table : lecture::objets(zone, "tables"))
            tables.push_back(table);
    return tables;
}

namespace plan_de_salle {
namespace {

const QColor encre = Couleurs::encre;
const Couleur bordureLibre = Couleurs::contourLibre.rgba();
const QColor texteLibre = Couleurs::texteLibre;

// A table counts as occupied exactly when its "session" text is non-empty, whatever its colour
// code says.
bool occupee(const Json& table) {
    return !lecture::texte(table, "session").empty();
}

// A 12×12 swatch with corner radius 4, plus a 1.5-px border when `bord` is given, followed by its
// label. The row takes only the width it needs, so `RangeeRepliee` can wrap the entries.
PtrElement entreeLegende(Couleur fond, std::optional<Couleur> bord, std::string libelle) {
    DecorationBoite d{.couleur = fond, .rayons = Rayons::tous(4)};
    if (bord) d.bordure = Bordure::toutes(*bord, 1.5);
    return rangee(Enfants{boite({.decoration = d, .largeur = 12, .hauteur = 12}),
                          texte(std::move(libelle), {.style = jetons::texte(jetons::t12, {.graisse = 800})})},
                  6, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min);
}

struct Apparence {
    Couleur fond;
    QColor texte;
    bool vive = false; // 2.5-px ink border and the hard shadow
};

// "appel" and "addition" share the red look. Any unknown code, "libre" included, falls back to
// white with the free-text colour and no vivid border.
Apparence apparence(const std::string& couleur) {
    if (couleur == "appel" || couleur == "addition") return {Couleurs::rouge.rgba(), Couleurs::blanc, true};
    if (couleur == "nouvelle_commande") return {Couleurs::jaune.rgba(), encre, true};
    if (couleur == "occupee") return {Couleurs::primaire.rgba(), Couleurs::blanc};
    return {Couleurs::blanc.rgba(), texteLibre};
}

PtrElement tuile(const Json& table, bool choisie, std::function<void()> surTape) {
    const std::string couleur = lecture::texte(table, "couleur");
    const Apparence a = apparence(couleur);
    // Shares `GrilleTables::libelle`, so the tile text and the accessible label always agree.
    const std::string libelle = GrilleTables::libelle(couleur);
    Enfants lignes{texte(lecture::texte(table, "nom_affiche"),
                         {.style = jetons::texte({26, 26}, {.couleur = a.texte, .titre = true}),
                          .lignesMax = 1,
                          .debordement = Debordement::ellipse}),
                   texte(libelle, {.style = jetons::texte(jetons::t12, {.couleur = a.texte, .graisse = 800})})};
    if (occupee(table)) {
        const int64_t reste = lecture::entier(table, "reste_a_payer").value_or(0);
        // The footer shows the amount still due when it is at least 1. Otherwise, e.g. when the
        // table is fully paid or "reste_a_payer" is missing, it shows the time since "depuis".
        const std::string pied = reste >= 1 ? format::montant(reste)
                                            : format::depuis(lecture::texte(table, "depuis"));
        QColor c = a.texte;
        // The footer keeps the tile's text colour at 85% of its opacity.
        c.setAlphaF(c.alphaF() * 0.85);
        lignes.push_back(texte(pied, {.style = jetons::texte(jetons::t12, {.couleur = c, .graisse = 600})}));
    }
    auto contenu = colonne(std::move(lignes), 0, AlignementTransversal::debut, AlignementPrincipal::espaceEntre);
    PtrElement corps;
    // A free tile is drawn with a dashed border and no selection outline. This does not matter,
    // because `choisie` is only ever true for occupied tables.
    if (couleur == "libre") {
        corps = cree<BoiteTaillee>(std::nullopt, 104.0,
                                   cree<BordureTirets>(bordureLibre, 16, Couleur(Couleurs::blanc.rgba()),
                                                       Marges::toutes(12), std::move(contenu)));
    } else {
        DecorationBoite d{.couleur = a.fond, .rayons = Rayons::tous(16)};
        if (a.vive) {
            d.bordure = Bordure::toutes(Couleur(encre.rgba()), 2.5);
            d.ombres = {OmbreBoite{.couleur = Couleur(encre.rgba()), .decalage = {3, 3}}};
        } else if (couleur == "occupee") {
            d.bordure = Bordure::toutes(Couleur(Couleurs::primaire.rgba()), 2);
        } else {
            d.bordure = Bordure::toutes(bordureLibre, 2);
        }
        std::optional<Contour> contour;
        if (choisie) contour = Contour{Couleur(encre.rgba()), 3, 2};
        corps = boite({.contour = contour,
                       .remplissage = Marges::toutes(12),
                       .decoration = d,
                       .hauteur = 104,
                       .enfant = std::move(contenu)});
    }
    // Keyed by table id, so a tile keeps its identity when the list reorders. The opaque behaviour
    // takes taps over the tile's whole area.
    auto d = std::make_shared<DetecteurGestes>(std::move(corps), Cle("table:" + lecture::texte(table, "id")));
    d->comportement = Comportement::opaque;
    d->surTape = surTape;
    // One button: the table and its state.
    return Semantique::bouton("Table " + lecture::texte(table, "nom_affiche") + ", " + libelle, d,
                              std::move(surTape));
}

} // namespace
} // namespace plan_de_salle

// Uses the same fills and borders as `apparence` and `tuile`, so the legend matches the tiles.
PtrElement LegendeSalle::construire(Contexte&) const {
    return cree<RangeeRepliee>(
        12,
        Enfants{plan_de_salle::entreeLegende(Couleurs::rouge.rgba(), std::nullopt, "Appel ou addition"),
                plan_de_salle::entreeLegende(Couleurs::jaune.rgba(), Couleur(plan_de_salle::encre.rgba()),
                                             "Nouvelle commande"),
                plan_de_salle::entreeLegende(Couleurs::primaire.rgba(), std::nullopt, "Occupée"),
                plan_de_salle::entreeLegende(Couleurs::blanc.rgba(), plan_de_salle::bordureLibre, "Libre")});
}

int GrilleTables::colonnesPour(double largeurEcran) {
    // Width thresholds, e.g. 800 gives 6 columns, 700 gives 4 and 400 gives 3.
    return largeurEcran >= 768 ? 6 : largeurEcran >= 640 ? 4 : 3;
}

std::string GrilleTables::libelle(const std::string& couleur) {
    if (couleur == "appel") return "Appelle";
    if (couleur == "addition") return "Addition";
    if (couleur == "nouvelle_commande") return "Nouvelle";
    if (couleur == "occupee") return "Occupée";
    if (couleur == "libre") return "Libre";
    // An unknown code is shown as it is rather than dropped.
    return couleur;
}

PtrElement GrilleTables::construire(Contexte& ctx) const {
    // An explicit `colonnes` value wins over the width of the media.
    const int n = colonnes.value_or(colonnesPour(DonneesMedia::de(ctx).taille.largeur));
    // Only the tiles of the rows that show are made, from this element's tables.
    auto moi = std::static_pointer_cast<const GrilleTables>(shared_from_this());
    auto grille = cree<GrilleParesseuse>(int(tables.size()), n, 10, [moi](Contexte&, int i) -> PtrElement {
        const Json& table = moi->tables[size_t(i)];
        // The occupancy check keeps free tables, whose session is empty, from matching even an
        // empty selection.
        const bool choisie = moi->selection && plan_de_salle::occupee(table) &&
                             lecture::texte(table, "session") == *moi->selection;
        return plan_de_salle::tuile(table, choisie, [f = moi->surTape, table] {
            if (f) f(table);
        });
    });
    return colonne(Enfants{std::move(grille), cree<BoiteTaillee>(std::nullopt, ecartLegende),
                           cree<LegendeSalle>()},
                   0, AlignementTransversal::etirer);
}

std::string PlanDeSalle::sousTitre(const std::string& nom, const std::optional<Json>& salle) {
    if (!salle) return nom;
    const auto tables = tablesDe(salle);
    // E.g. with 2 of 10 tables occupied the subtitle is "<nom>, 2 tables occupées sur 10". With 0
    // or 1 occupied, the words stay singular.
    const auto n = std::count_if(tables.begin(), tables.end(), plan_de_salle::occupee);
    const std::string s = n >= 2 ? "s" : "";
    return nom + ", " + std::to_string(n) + " table" + s + " occupée" + s + " sur " + std::to_string(tables.size());
}

namespace plan_de_salle {
namespace {

class EtatPlanDeSalle : public StateDe<PlanDeSalle> {
public:
    // The id of the chosen zone. It starts empty, which matches no zone, so the first zone shows
    // until a tab is picked.
    std::string zone;
    Occupation occupation{*this};

    // A table with a session opens at once; a free one first gets a session of its own.
    QCoro::Task<> ouvrir(const Json& table) {
        const std::string session = lecture::texte(table, "session");
        if (!session.empty()) {
            if (element().ouvrir) element().ouvrir(session);
            return []() -> QCoro::Task<> { co_return; }();
        }
        const std::string idTable = lecture::texte(table, "id");
        // `try_emplace` leaves an existing entry untouched, so a repeated tap on the same free
        // table reuses its session id and action rather than drawing new ones.
        const auto& [id, action] = ouvertures.try_emplace(idTable, uuid7(), Operations::nouvelleAction()).first->second;
        OptionsAgir options = optionsAgir("Table " + lecture::texte(table, "nom_affiche") + " ouverte");
        options.action = action;
        return ouvrirSession(idTable, id, Json{{"session", id}, {"table", idTable}}, std::move(options));
    }

    QCoro::Task<> ouvrirSession(std::string table, std::string id, Json donnees, OptionsAgir options) {
        // The guard is taken before the await and tested after it. When it tests false, the
        // coroutine stops without touching `ouvertures` or `element()`.
        const Garde g = garde();
        auto resultat = co_await agir::agir(contexte(), PorteeEtat::de(contexte()), "session.ouvrir", std::move(donnees),
                                            std::move(options));
        // Any recorded opening (applied, queued or handed to the relay box) has made the session.
        if (!g || !resultat || !resultat->enregistre()) co_return;
        // The table's identifiers are dropped only after a recorded opening, so a later opening of
        // that table draws new ones.
        ouvertures.erase(table);
        if (element().ouvrir) element().ouvrir(id);
    }

    // Per free table: the session and the action of its opening, kept until one is recorded, so a
    // second tap after a lost answer sends the same envelope.
    std::map<std::string, std::pair<std::string, std::string>> ouvertures;

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const PlanDeSalle& e = element();
            const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
            const bool modules = s.surveiller(modulesProposesProvider);
            // The plan drawing is possible only when modules are offered. Otherwise the list shows
            // whatever the stored choice is.
            const bool plan = modules && s.surveiller(salleEnPlanProvider);
            const std::string nom = equipe.membre ? equipe.membre->nom() : std::string();

            // An absent room gives an empty sequence of the same type, so the code below runs
            // unchanged.
            const auto zones = e.salle ? lecture::objets(*e.salle, "zones") : decltype(lecture::objets(Json())){};
            const Json* choisie = nullptr;
            for (const Json& z : zones)
                if (lecture::texte(z, "id") == zone) choisie = &z;
            // When the stored zone id matches no zone, such as at the start or after a zone
            // disappears, the first zone is used.
            if (!choisie && !zones.empty()) choisie = &zones.front().get();
            std::vector<Json> tables;
            if (choisie)
                for (const Json& t : lecture::objets(*choisie, "tables"))
                    tables.push_back(t);

            PtrElement onglets;
            // Tabs appear only with two or more zones. A single zone gets no tabs.
            if (zones.size() >= 2) {
                std::vector<std::pair<std::string, std::string>> elements;
                for (const Json& z : zones)
                    elements.emplace_back(lecture::texte(z, "id"), lecture::texte(z, "nom"));
                onglets = cree<Onglets<std::string>>(
                    std::move(elements), choisie ? lecture::texte(*choisie, "id") : std::string(),
                    [g = garde(), this](const std::string& id) {
                        // The stored zone changes only while the guard holds. The next rebuild
                        // then picks that zone's tables.
                        if (g) modifier([&] { zone = id; });
                    },
                    true);
            }

            Enfants corps;
            // Without a room reading, the body shows the error text if there is one, otherwise the
            // loading text. The tiles below are then built from an empty table list.
            if (!e.salle) {
                const std::string ligne = e.erreur ? "La salle ne s’affiche pas : " + *e.erreur +
                                                         " Nouvel essai dans quelques secondes."
                                                   : "Chargement de la salle…";
                corps.push_back(cree<Rembourrage>(
                    Marges::symetriques(0, 32),
                    texte(ligne, {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600}),
                                  .alignement = AlignementTexte::centre})));
            } else if (modules) {
                auto bouton = [&](std::string libelle, bool valeur) {
                    // A button shows blue when its value matches the current view, e.g. "Plan"
                    // when `plan` is true. Tapping it sets the shared choice, which every watcher
                    // of the provider sees.
                    return cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                     .variante = plan == valeur ? Variante::bleu : Variante::secondaire,
                                                     .hauteur = 40,
                                                     .tailleTexte = jetons::t14,
                                                     .onTap =
                                                         [&c = PorteeEtat::de(contexte()), valeur] {
                                                             c.notifier(salleEnPlanProvider).choisir(valeur);
                                                         }},
                                        Cle(libelle == "Liste" ? "vue-liste" : "vue-plan"));
                };
                corps.push_back(cree<RangeeRepliee>(8, Enfants{bouton("Liste", false), bouton("Plan", true)}));
                corps.push_back(cree<BoiteTaillee>(std::nullopt, 12.0));
            }
            auto surTape = [this](const Json& table) {
                // Each tap goes through `occupation.lancer`, which runs `ouvrir` for the tapped
                // table.
                occupation.lancer([this, table] { return ouvrir(table); });
            };
            if (plan) {
                corps.push_back(cree<PlanDessine>(tablesDuPlan<TablePlan>(tables), [tables, surTape](std::size_t i) {
                    // The drawn plan reports a tap by index, and an index beyond the table list is
                    // ignored.
                    if (i < tables.size()) surTape(tables[i]);
                }));
                corps.push_back(cree<BoiteTaillee>(std::nullopt, 16.0));
                corps.push_back(cree<LegendeSalle>());
            } else {
                // The grid receives no selection here, so no tile is outlined from this screen.
                corps.push_back(cree<GrilleTables>(tables, surTape));
            }
            auto defile = cree<DefilementSimple>(
                cree<Rembourrage>(Marges::symetriques(16, 12), colonne(std::move(corps), 0, AlignementTransversal::etirer)));
            return colonne(Enfants{cree<Entete>("La salle", PlanDeSalle::sousTitre(nom, e.salle), onglets),
                                   cree<Bandeau>(), cree<Etendu>(std::move(defile))},
                           0, AlignementTransversal::etirer);
        });
    }
};

} // namespace
} // namespace plan_de_salle

// Each state starts with no chosen zone and no pending openings.
std::unique_ptr<State> PlanDeSalle::creerEtat() const {
    return std::make_unique<plan_de_salle::EtatPlanDeSalle>();
}
