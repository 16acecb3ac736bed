#include "ui/plan_dessine.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/rendu/contexte_peinture.h"
#include "noyau/format.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/opacite.h"
#include "ui/texte.h"

#include <algorithm>
#include <cmath>

using namespace moteur;

namespace {

std::string texteDe(const Json& t, const char* cle) {
    const auto it = t.find(cle);
    return it != t.end() && it->is_string() ? it->get<std::string>() : std::string();
}
std::optional<double> nombreDe(const Json& t, const char* cle) {
    const auto it = t.find(cle);
    if (it == t.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}
// A number as an integer (a real is cut to its whole part); nothing past the 64-bit range or not
// finite, which no conversion can hold.
std::optional<int64_t> entierDe(const Json& t, const char* cle) {
    const auto it = t.find(cle);
    if (it == t.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    if (!it->is_number_float()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(v);
}
std::string idDe(const Json& t) {
    const auto it = t.find("id");
    if (it == t.end()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}
std::string etatDe(const Json& t) {
    const std::string c = texteDe(t, "couleur");
    return c.empty() ? "libre" : c;
}

} // namespace

Taille tailleTable(const std::string& forme) {
    return forme == "longue" ? Taille{340, 160} : Taille{160, 160};
}

std::map<std::string, Rect> disposerPlan(const std::vector<Json>& tables) {
    std::map<std::string, Rect> res;
    double bas = 0;
    bool place = false;
    for (const Json& t : tables) {
        const auto x = nombreDe(t, "plan_x"), y = nombreDe(t, "plan_y");
        if (!x || !y) continue;
        const Taille z = tailleTable(texteDe(t, "forme"));
        const Rect r{std::clamp(*x, 0.0, largeurPlan - z.largeur), *y, z.largeur, z.hauteur};
        res[idDe(t)] = r;
        bas = place ? std::max(bas, r.bas()) : r.bas();
        place = true;
    }
    double gauche = 20, haut = place ? bas + 40 : 20;
    for (const Json& t : tables) {
        if (nombreDe(t, "plan_x") && nombreDe(t, "plan_y")) continue;
        const Taille z = tailleTable(texteDe(t, "forme"));
        if (gauche + z.largeur > 980.5) {
            haut += 200;
            gauche = 20;
        }
        res[idDe(t)] = Rect{gauche, haut, z.largeur, z.hauteur};
        gauche += z.largeur + 40;
    }
    return res;
}

std::pair<int, int> accrocherAuPlan(const std::string& forme, double x, double y) {
    const Taille z = tailleTable(forme);
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    const double X = std::round(std::clamp(x, 0.0, largeurPlan - z.largeur) / 20) * 20;
    const double Y = std::round(std::clamp(y, 0.0, hauteurMaxPlan - z.hauteur) / 20) * 20;
    return {int(X), int(Y)};
}

double hauteurPlan(const std::map<std::string, Rect>& rectangles, bool edition) {
    double bas = 0;
    bool un = false;
    for (const auto& [id, r] : rectangles) {
        bas = un ? std::max(bas, r.bas()) : r.bas();
        un = true;
    }
    return std::min(bas + (edition ? 260 : 20), hauteurMaxPlan);
}

std::string libelleTablePlan(const Json& table, bool edition) {
    std::string l = "Table " + texteDe(table, "nom_affiche");
    if (edition) return l + ", à déplacer";
    if (table.contains("couleur")) {
        static const std::map<std::string, std::string> noms{{"libre", "Libre"},
                                                             {"occupee", "Occupée"},
                                                             {"nouvelle_commande", "Nouvelle commande"},
                                                             {"appel", "Appel"},
                                                             {"addition", "Addition"}};
        const auto it = noms.find(texteDe(table, "couleur"));
        l += ", " + (it != noms.end() ? it->second : std::string());
    }
    return l;
}

std::string legendeTablePlan(const Json& table) {
    if (!table.contains("session")) {
        const auto p = entierDe(table, "places");
        return p ? std::to_string(*p) + " pl." : std::string();
    }
    // Integers as the server sends them (1500.0 too); a real out of range is no amount.
    const auto reste = entierDe(table, "reste_a_payer");
    if (reste && *reste >= 1) return format::montant(*reste);
    const auto it = table.find("depuis");
    return format::depuis(it != table.end() && it->is_string()
                              ? std::optional<std::string_view>(it->get_ref<const std::string&>())
                              : std::nullopt);
}

namespace {

// Dots of the edit-mode grid, every 100 units from (50, 50); repainted only when the scale changes.
class Quadrillage : public Peintre {
public:
    explicit Quadrillage(double s) : s(s) {}
    void peindre(ContextePeinture& ctx, Taille taille) const override {
        if (s <= 0) return;
        QPainter& p = ctx.peintre();
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFC9D3EE));
        for (double y = 50 * s; y <= taille.hauteur; y += 100 * s)
            for (double x = 50 * s; x <= taille.largeur; x += 100 * s)
                p.drawEllipse(QPointF(x, y), 1.2, 1.2);
        p.restore();
    }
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

LookTable lookDe(const std::string& etat) {
    if (etat == "appel" || etat == "addition") return {Couleurs::rouge.rgba(), Couleurs::encre.rgba(), Couleurs::blanc.rgba(), 2.5, true};
    if (etat == "nouvelle_commande") return {Couleurs::jaune.rgba(), Couleurs::encre.rgba(), Couleurs::encre.rgba(), 2.5, true};
    if (etat == "occupee") return {Couleurs::primaire.rgba(), Couleurs::primaire.rgba(), Couleurs::blanc.rgba(), 2, false};
    return {Couleurs::blanc.rgba(), 0xFFC9D3EE, 0xFF5D6789, 2, false};
}

PtrElement tablePlan(const Json& table, bool choisie, bool glissee) {
    LookTable l = lookDe(etatDe(table));
    if (choisie) {
        l.bordure = Couleurs::encre.rgba();
        l.epaisseur = 3;
    }
    DecorationBoite d;
    d.couleur = l.fond;
    d.bordure = Bordure::toutes(l.bordure, l.epaisseur);
    d.rayons = Rayons::tous(texteDe(table, "forme") == "ronde" ? 999 : 14);
    if (l.ombre || glissee) d.ombres.push_back(OmbreBoite{Couleurs::encre.rgba(), {3, 3}, 0, 0});

    Enfants contenu{texte(texteDe(table, "nom_affiche"),
                          {.style = jetons::texte({18, 20}, {.couleur = l.texte.qt(), .titre = true}),
                           .alignement = AlignementTexte::centre,
                           .lignesMax = 1,
                           .debordement = Debordement::ellipse})};
    const std::string legende = legendeTablePlan(table);
    if (!legende.empty()) {
        contenu.push_back(texte(
            legende,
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
    return cree<::Opacite>(glissee ? 0.8 : 1.0, b);
}

// A table of the plan in edit mode. It follows the pointer on its own while it is dragged (a
// translation of its painting), so that a pointer move neither rebuilds nor lays out the plan and
// repaints only where the table was and where it goes; the plan hears of the move when it is dropped.
class TableMobile : public ElementAvecEtat {
public:
    TableMobile(Json table, bool choisie, Rect r, std::function<void(const Json&, Rect, Decalage)> onLacher)
        : table(std::move(table)), choisie(choisie), r(r), onLacher(std::move(onLacher)) {}
    std::unique_ptr<State> creerEtat() const override;

    Json table;
    bool choisie;
    Rect r; // plane units
    std::function<void(const Json&, Rect, Decalage)> onLacher; // the pointer's travel in pixels
};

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
        g->surGlisserFin = [this] {
            const Decalage d = decalage;
            modifier([&] {
                glissee = false;
                decalage = {};
            });
            if (element().onLacher) element().onLacher(element().table, element().r, d);
        };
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
    // A table dropped after the pointer travelled `d` pixels: a tap when it barely moved, else its
    // new place on the grid.
    void lacher(const Json& table, const Rect& r, double s, Decalage d) {
        if (std::hypot(d.dx, d.dy) < 6) {
            if (element().onTap) element().onTap(table);
            return;
        }
        const auto [X, Y] = accrocherAuPlan(texteDe(table, "forme"), r.x + d.dx / s, r.y + d.dy / s);
        if (element().onDeplacer) element().onDeplacer(idDe(table), X, Y);
    }

    PtrElement construire(Contexte&) override {
        return cree<ConstructeurMiseEnPage>([this](Contexte&, const Contraintes& c) { return plan(c); });
    }

    PtrElement plan(const Contraintes& c) {
        const PlanDessine& e = element();
        const bool edition = bool(e.onDeplacer);
        const double largeur = std::isfinite(c.maxLargeur) ? c.maxLargeur : c.minLargeur;
        const double s = largeur / largeurPlan;
        const auto rectangles = disposerPlan(e.tables);
        const double hauteur = hauteurPlan(rectangles, edition) * s;

        Enfants couches;
        couches.push_back(cree<BoiteTaillee>(
            largeur, hauteur, edition ? cree<Dessin>(std::make_shared<Quadrillage>(s)) : nullptr));
        for (const Json& table : e.tables) {
            const std::string id = idDe(table);
            const auto it = rectangles.find(id);
            if (it == rectangles.end()) continue;
            const Rect r = it->second;
            const bool choisie = e.selection && *e.selection == id;
            auto taper = [this, table] {
                if (element().onTap) element().onTap(table);
            };
            PtrElement interactif;
            if (!edition) {
                interactif = tape(tablePlan(table, choisie, false), taper);
            } else {
                interactif = cree<TableMobile>(table, choisie, r,
                                               [this, s](const Json& t, Rect rt, Decalage d) { lacher(t, rt, s, d); });
            }
            // One button per table; pressed by an assistive tool, a table is tapped (never dragged).
            interactif = Semantique::bouton(libelleTablePlan(table, edition), interactif, taper);
            couches.push_back(cree<Positionne>(
                Bords{.gauche = r.x * s, .haut = r.y * s, .largeur = r.largeur * s, .hauteur = r.hauteur * s},
                interactif, Cle(id)));
        }
        return cree<Pile>(std::move(couches));
    }
};

} // namespace

std::unique_ptr<State> PlanDessine::creerEtat() const {
    return std::make_unique<EtatPlan>();
}
