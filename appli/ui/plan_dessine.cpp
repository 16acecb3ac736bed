/*
 * Lays out and draws the floor plan of tables. disposerPlan gives each table a rectangle in plane
 * units, keeping stored positions and flowing the others in rows below them, and hauteurPlan
 * bounds the height. EtatPlan scales that plane to the width it is given, builds only the visible
 * tables through a lazy list, and paints a dot grid in edit mode, which is on when onDeplacer is
 * set. Outside edit mode a tap reports the table's index through onTap. In edit mode each table is
 * a TableMobile that follows the pointer and, when dropped, is either treated as a tap or snapped
 * to the 20-unit grid and reported through onDeplacer.
 */
#include "ui/plan_dessine.h"

#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/rendu/contexte_peinture.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/opacite.h"
#include "ui/texte.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace moteur;

namespace {

// A missing or empty state counts as "libre".
std::string etatDe(const TablePlan& t) {
    return t.etat && !t.etat->empty() ? *t.etat : "libre";
}

} // namespace

// "longue" tables measure 340 × 160; every other shape is 160 × 160.
Taille tailleTable(const std::string& forme) {
    return forme == "longue" ? Taille{340, 160} : Taille{160, 160};
}

// The first pass places tables that have both coordinates at their stored y, with x clamped so the
// table fits the plane width. A duplicate id overwrites the earlier entry in the result.
std::map<std::string, Rect> disposerPlan(const std::vector<TablePlan>& tables) {
    std::map<std::string, Rect> res;
    double bas = 0;
    bool place = false;
    for (const TablePlan& t : tables) {
        if (!t.x || !t.y) continue;
        const Taille z = tailleTable(t.forme);
        const Rect r{std::clamp(*t.x, 0.0, largeurPlan - z.largeur), *t.y, z.largeur, z.hauteur};
        res[t.id] = r;
        // The first placed table sets bas outright instead of taking a max with 0, so a negative
        // bottom is not raised to 0.
        bas = place ? std::max(bas, r.bas()) : r.bas();
        place = true;
    }
    // Tables without a position start 40 units below the lowest placed table, or at (20, 20) when
    // none is placed.
    double gauche = 20, haut = place ? bas + 40 : 20;
    for (const TablePlan& t : tables) {
        if (t.x && t.y) continue;
        const Taille z = tailleTable(t.forme);
        // Wraps to a new row 200 units lower when the right edge would pass 980.5. Round tables
        // sit at x = 20, 220, 420, 620 and 820, five per row; long tables sit at 20 and 400, two
        // per row.
        if (gauche + z.largeur > 980.5) {
            haut += 200;
            gauche = 20;
        }
        res[t.id] = Rect{gauche, haut, z.largeur, z.hauteur};
        gauche += z.largeur + 40;
    }
    return res;
}

// Non-finite coordinates become 0, then each one is clamped inside the plane and rounded to the
// nearest multiple of 20; for a round table, x = 133 gives 6.65, which rounds to 7, so 140.
std::pair<int, int> accrocherAuPlan(const std::string& forme, double x, double y) {
    const Taille z = tailleTable(forme);
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    const double X = std::round(std::clamp(x, 0.0, largeurPlan - z.largeur) / 20) * 20;
    const double Y = std::round(std::clamp(y, 0.0, hauteurMaxPlan - z.hauteur) / 20) * 20;
    return {int(X), int(Y)};
}

// Finds the lowest bottom among the rectangles, adds 260 in edit mode or 20 otherwise, and caps
// the result at hauteurMaxPlan; an empty map gives 260 or 20.
double hauteurPlan(const std::map<std::string, Rect>& rectangles, bool edition) {
    double bas = 0;
    bool un = false;
    for (const auto& [id, r] : rectangles) {
        bas = un ? std::max(bas, r.bas()) : r.bas();
        un = true;
    }
    return std::min(bas + (edition ? 260 : 20), hauteurMaxPlan);
}

// In edit mode the label says the table can be moved. Otherwise a known state is named; an unknown
// state leaves an empty name after the comma, and an absent state adds nothing.
std::string libelleTablePlan(const TablePlan& table, bool edition) {
    std::string l = "Table " + table.nom;
    if (edition) return l + ", à déplacer";
    if (table.etat) {
        static const std::map<std::string, std::string> noms{{"libre", "Libre"},
                                                             {"occupee", "Occupée"},
                                                             {"nouvelle_commande", "Nouvelle commande"},
                                                             {"appel", "Appel"},
                                                             {"addition", "Addition"}};
        const auto it = noms.find(*table.etat);
        l += ", " + (it != noms.end() ? it->second : std::string());
    }
    return l;
}

namespace {

// Dots of the edit-mode grid, every 100 units from (50, 50); repainted only when the scale changes.
class Quadrillage : public Peintre {
public:
    explicit Quadrillage(double s) : s(s) {}
    void peindre(ContextePeinture& ctx, Taille taille) const override {
        // A scale of zero or less would make the step zero or negative, so nothing is drawn.
        if (s <= 0) return;
        QPainter& p = ctx.peintre();
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Couleurs::contourLibre);
        for (double y = 50 * s; y <= taille.hauteur; y += 100 * s)
            for (double x = 50 * s; x <= taille.largeur; x += 100 * s)
                p.drawEllipse(QPointF(x, y), 1.2, 1.2);
        p.restore();
    }
    // Repaints when the old painter is not a Quadrillage or had a different scale.
    bool doitRepeindre(const Peintre& ancien) const override {
        const auto* a = dynamic_cast<const Quadrillage*>(&ancien);
        return !a || a->s != s;
    }
    double s;
};

struct LookTable {
    Couleur fond, bordure, texte;
    double epaisseur;
    bool ombre;
};

// Call and bill are red with an ink border and a shadow; a new order is yellow; occupied is the
// primary colour; any other state, unknown ones included, looks free.
LookTable lookDe(const std::string& etat) {
    if (etat == "appel" || etat == "addition") return {Couleurs::rouge.rgba(), Couleurs::encre.rgba(), Couleurs::blanc.rgba(), 2.5, true};
    if (etat == "nouvelle_commande") return {Couleurs::jaune.rgba(), Couleurs::encre.rgba(), Couleurs::encre.rgba(), 2.5, true};
    if (etat == "occupee") return {Couleurs::primaire.rgba(), Couleurs::primaire.rgba(), Couleurs::blanc.rgba(), 2, false};
    return {Couleurs::blanc.rgba(), Couleurs::contourLibre.rgba(), Couleurs::texteLibre.rgba(), 2, false};
}

PtrElement tablePlan(const TablePlan& table, bool choisie, bool glissee) {
    LookTable l = lookDe(etatDe(table));
    // Selection overrides the state's border with a 3-px ink border but keeps the state's fill.
    if (choisie) {
        l.bordure = Couleurs::encre.rgba();
        l.epaisseur = 3;
    }
    DecorationBoite d;
    d.couleur = l.fond;
    d.bordure = Bordure::toutes(l.bordure, l.epaisseur);
    // A radius of 999 rounds a "ronde" table into a full circle or pill; other shapes get 14.
    d.rayons = Rayons::tous(table.forme == "ronde" ? 999 : 14);
    // A hard shadow offset by (3, 3) with no blur marks urgent states and the table being dragged.
    if (l.ombre || glissee) d.ombres.push_back(OmbreBoite{Couleurs::encre.rgba(), {3, 3}, 0, 0});

    Enfants contenu{texte(table.nom,
                          {.style = jetons::texte({18, 20}, {.couleur = l.texte.qt(), .titre = true}),
                           .alignement = AlignementTexte::centre,
                           .lignesMax = 1,
                           .debordement = Debordement::ellipse})};
    if (!table.legende.empty()) {
        contenu.push_back(texte(
            table.legende,
            {.style = jetons::texte({11, 14}, {.couleur = l.texte.avecOpacite(0.85).qt(), .graisse = 600}),
             .alignement = AlignementTexte::centre,
             .lignesMax = 1,
             .debordement = Debordement::coupe,
             .retourLigne = false}));
    }
    PtrElement b = boite({.alignement = Alignement::centre(),
                          .remplissage = Marges{4, 0, 4, 0},
                          .decoration = d,
                          .enfant = colonne(std::move(contenu), 0, AlignementTransversal::etirer,
                                            AlignementPrincipal::debut, TailleAxePrincipal::min)});
    // A dragged table is drawn at 80 % opacity.
    return cree<::Opacite>(glissee ? 0.8 : 1.0, b);
}

// A table of the plan in edit mode. It follows the pointer on its own while it is dragged (a
// translation of its painting), so that a pointer move neither rebuilds nor lays out the plan and
// repaints only where the table was and where it goes; the plan hears of the move when it is dropped.
class TableMobile : public ElementAvecEtat {
public:
    // r is in plane units, while the Decalage passed to onLacher is in pixels.
    TableMobile(TablePlan table, bool choisie, Rect r, std::function<void(const TablePlan&, Rect, Decalage)> onLacher)
        : table(std::move(table)), choisie(choisie), r(r), onLacher(std::move(onLacher)) {}
    std::unique_ptr<State> creerEtat() const override;

    TablePlan table;
    bool choisie;
    Rect r; // plane units
    std::function<void(const TablePlan&, Rect, Decalage)> onLacher; // the pointer's travel in pixels
};

// Holds the drag: depart is the global pointer position at the start, and decalage is its travel,
// applied as a paint translation only.
class EtatTableMobile : public StateDe<TableMobile> {
public:
    bool glissee = false;
    Decalage depart, decalage;

    PtrElement construire(Contexte&) override {
        const TableMobile& e = element();
        auto g = std::make_shared<DetecteurGestes>(
            cree<Transformation>(QTransform::fromTranslate(decalage.dx, decalage.dy), tablePlan(e.table, e.choisie, glissee)));
        g->comportement = Comportement::opaque;
        g->surGlisserDebut = [this](Decalage global) {
            modifier([&] {
                glissee = true;
                depart = global;
                decalage = {};
            });
        };
        g->surGlisser = [this](Decalage, Decalage global) { modifier([&] { decalage = global - depart; }); };
        // The travel is copied before it is reset, so the table snaps back to its place until the
        // plan is rebuilt with the new coordinates, and onLacher still receives the full travel.
        g->surGlisserFin = [this] {
            const Decalage d = decalage;
            modifier([&] {
                glissee = false;
                decalage = {};
            });
            if (element().onLacher) element().onLacher(element().table, element().r, d);
        };
        // A cancelled drag resets the table without calling onLacher.
        g->surGlisserAnnule = [this] {
            modifier([&] {
                glissee = false;
                decalage = {};
            });
        };
        return g;
    }
};

std::unique_ptr<State> TableMobile::creerEtat() const {
    return std::make_unique<EtatTableMobile>();
}

class EtatPlan : public StateDe<PlanDessine> {
public:
    // The table `id` where the plan shows it now (the list may have changed since the gesture began).
    std::optional<std::size_t> indexDe(const std::string& id) const {
        const auto& tables = element().tables;
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (tables[i].id == id) return i;
        return std::nullopt;
    }

    // The current index is looked up by id; a table removed in the meantime produces no onTap.
    void taper(const std::string& id) {
        const auto i = indexDe(id);
        if (i && element().onTap) element().onTap(*i);
    }

    // A table dropped after the pointer travelled `d` pixels: a tap when it barely moved, else its
    // new place on the grid.
    void lacher(const TablePlan& table, const Rect& r, double s, Decalage d) {
        // Travel under 6 px counts as a tap; for example, d = (3, 4) has a length of 5.
        if (std::hypot(d.dx, d.dy) < 6) {
            taper(table.id);
            return;
        }
        // Pixel travel is divided by the scale to get plane units; with s = 0.5, r.x = 100 and
        // d.dx = 90, the new x is 280 before snapping.
        const auto [X, Y] = accrocherAuPlan(table.forme, r.x + d.dx / s, r.y + d.dy / s);
        if (element().onDeplacer) element().onDeplacer(table.id, X, Y);
    }

    PtrElement construire(Contexte&) override {
        // The plan is built at layout time because the scale depends on the width constraint.
        return cree<ConstructeurMiseEnPage>([this](Contexte&, const Contraintes& c) { return plan(c); });
    }

    PtrElement plan(const Contraintes& c) {
        const PlanDessine& e = element();
        const bool edition = bool(e.onDeplacer);
        // With a width of half of largeurPlan, s is 0.5 and every plane rectangle is halved.
        const double largeur = std::isfinite(c.maxLargeur) ? c.maxLargeur : c.minLargeur;
        const double s = largeur / largeurPlan;
        const auto rectangles = disposerPlan(e.tables);
        const double hauteur = hauteurPlan(rectangles, edition) * s;

        // The tables on the plane, in their order (a later one over an earlier one): one wholly below
        // the plane's greatest height is left out, as it would be drawn outside the plan, where no tap
        // reaches it.
        // Copied: the list builds its tables at layout, when this element may have been replaced.
        auto montrees = std::make_shared<std::vector<std::pair<TablePlan, Rect>>>();
        std::vector<Rect> places;
        for (const TablePlan& table : e.tables) {
            const auto it = rectangles.find(table.id);
            // Skips ids missing from the layout and tables whose top is at or below the maximum
            // plan height.
            if (it == rectangles.end() || it->second.y >= hauteurMaxPlan) continue;
            const Rect r = it->second;
            montrees->emplace_back(table, r);
            places.push_back(Rect{r.x * s, r.y * s, r.largeur * s, r.hauteur * s});
        }
        // Only the tables the scroll view shows (plus a margin) are built, laid out and painted.
        auto tables = std::make_shared<ListeParesseuse>(
            int(places.size()), [this, montrees, edition, s](Contexte&, int i) -> PtrElement {
                const auto& [table, r] = (*montrees)[size_t(i)];
                return construireTable(table, r, edition, s);
            });
        // Keying each item by table id lets a table's drag state follow it when the order of the
        // list changes.
        tables->cleItem = [montrees](int i) { return Cle((*montrees)[size_t(i)].first.id); };
        tables->places = std::move(places);
        tables->etendue = {largeur, hauteur};
        // The background box spans the whole plan and holds the dot grid only in edit mode; the
        // tables are stacked above it.
        return cree<Pile>(Enfants{cree<BoiteTaillee>(largeur, hauteur,
                                                     edition ? cree<Dessin>(std::make_shared<Quadrillage>(s)) : nullptr),
                                  tables});
    }

    PtrElement construireTable(const TablePlan& table, const Rect& r, bool edition, double s) {
        const PlanDessine& e = element();
        const std::string& id = table.id;
        const bool choisie = e.selection && *e.selection == id;
        auto taper = [this, id] { this->taper(id); };
        PtrElement interactif;
        // Outside edit mode a plain tap target wraps the static table; in edit mode the
        // TableMobile's drop goes to lacher with the current scale.
        if (!edition) {
            interactif = tape(tablePlan(table, choisie, false), taper);
        } else {
            interactif = cree<TableMobile>(table, choisie, r,
                                           [this, s](const TablePlan& t, Rect rt, Decalage d) { lacher(t, rt, s, d); });
        }
        // One button per table; pressed by an assistive tool, a table is tapped (never dragged).
        interactif = Semantique::bouton(libelleTablePlan(table, edition), interactif, taper);
        // The box is sized in pixels and keyed by id, so each table keeps its identity across
        // rebuilds.
        return cree<BoiteTaillee>(r.largeur * s, r.hauteur * s, interactif, Cle(id));
    }
};

} // namespace

std::unique_ptr<State> PlanDessine::creerEtat() const {
    return std::make_unique<EtatPlan>();
}
