/*
 * Builds a grid of choice tiles sized at layout time: the available width is split into `colonnes`
 * equal tiles with 8-px gaps, and each tile is a rounded box that turns yellow with an ink border
 * when chosen. Each tile is wrapped in a tap detector and a button semantics node, and both call
 * the choice callback with that tile's index. The tiles flow in a wrapping row, and a non-empty
 * grid label adds an outer semantics node. The check box is a 20-px rounded box, filled with the
 * primary colour when checked, with a white mark painted on a layer stacked over it.
 */
#include "ui/grille_choix.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/rendu/contexte_peinture.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include <algorithm>
#include <cmath>

using namespace moteur;

// Shares the width among c tiles and c − 1 gaps of 8 px: 300 px in 3 columns gives (300 − 16) / 3
// ≈ 94.67. Column counts below 1 count as 1, and a width too narrow for the gaps gives 0, never a
// negative width.
double largeurCaseChoix(double disponible, int colonnes) {
    const int c = std::max(colonnes, 1);
    return std::max(0.0, (disponible - (c - 1) * 8.0) / c);
}

PtrElement grilleDeChoix(std::vector<std::string> libelles, std::optional<size_t> choisie,
                         std::function<void(size_t)> surChoix, double hauteurMin, int colonnes,
                         std::string libelle) {
    return cree<ConstructeurMiseEnPage>([libelles = std::move(libelles), choisie,
                                         surChoix = std::move(surChoix), hauteurMin, colonnes,
                                         libelle = std::move(libelle)](Contexte&,
                                                                       const Contraintes& c) -> PtrElement {
        // An unbounded maximum width falls back to the minimum, so the tile width computed from it
        // stays finite.
        const double disponible = std::isfinite(c.maxLargeur) ? c.maxLargeur : c.minLargeur;
        const double l = largeurCaseChoix(disponible, colonnes);
        Enfants cases;
        for (size_t i = 0; i < libelles.size(); ++i) {
            // With `choisie` empty or past the last index, no tile is marked.
            const bool oui = choisie && *choisie == i;
            DecorationBoite d;
            d.couleur = oui ? Couleur(Couleurs::jaune.rgba()) : Couleur(Couleurs::blanc.rgba());
            d.bordure = Bordure::toutes(oui ? Couleur(Couleurs::encre.rgba()) : Couleur(Couleurs::bordure.rgba()), 2);
            d.rayons = Rayons::tous(12);
            PtrElement libelle = texte(libelles[i], {.style = jetons::texte(jetons::t16, {.graisse = 800}),
                                                     .alignement = AlignementTexte::centre});
            // Each tile is tight at width l and at least `hauteurMin` tall, with negative values
            // clamped to 0; its height may grow to fit a wrapped label.
            PtrElement tuile = boite({.alignement = Alignement::centre(),
                                      .decoration = d,
                                      .contraintes = Contraintes{l, l, std::max(hauteurMin, 0.0), infini},
                                      .enfant = libelle});
            // Each closure holds its own copy of the index, and an empty callback makes the tap do
            // nothing.
            auto choisir = [surChoix, i] {
                if (surChoix) surChoix(i);
            };
            // A button that says whether it is the chosen one.
            InfosSemantiques sem{.libelle = libelles[i],
                                 .role = RoleSemantique::bouton,
                                 .selectionne = oui,
                                 .surAppui = choisir};
            // The tap and the assistive activation share one closure, so both report the same
            // index.
            cases.push_back(cree<Semantique>(std::move(sem), tape(tuile, choisir)));
        }
        // The 8 here matches the gap that largeurCaseChoix subtracts, so the tile widths add up to
        // the available width across a row.
        PtrElement grille = cree<RangeeRepliee>(8, std::move(cases), 0);
        if (libelle.empty()) return grille;
        // The grid's name is read before its tiles; it is not drawn.
        return cree<Semantique>(InfosSemantiques{.libelle = libelle}, grille);
    });
}

namespace {

// Turns the browser's 13-px box measures into the 20-px box, and every measure of the mark below
// is multiplied by it.
constexpr double k = 20.0 / 13.0;

class PeintreCoche : public Peintre {
public:
    void peindre(ContextePeinture& ctx, Taille) const override {
        QPainter& p = ctx.peintre();
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        // The pen is about 2.62 px wide (1.7 × 20/13), with flat caps and a mitred corner at the
        // middle point.
        p.setPen(QPen(Couleurs::blanc, 1.7 * k, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        // The three points are given in 13-px units: the first, (2.2, 5.6), lands at about (3.38,
        // 8.62).
        const QPointF points[] = {{2.2 * k, 5.6 * k}, {4.6 * k, 8 * k}, {8.8 * k, 2.6 * k}};
        p.drawPolyline(points, 3);
        // Restoring undoes the pen, brush and antialiasing set after the save, so later painting
        // with the same painter is unaffected.
        p.restore();
    }
    // The mark depends on no field, so replacing the painter never asks for a repaint.
    bool doitRepeindre(const Peintre&) const override { return false; }
};

} // namespace

PtrElement CaseCochee::construire(Contexte&) const {
    DecorationBoite d;
    d.couleur = cochee ? Couleur(Couleurs::primaire.rgba()) : Couleur(Couleurs::blanc.rgba());
    // The border is k ≈ 1.54 px wide and the corner radius is 2k ≈ 3.08 px.
    d.bordure = Bordure::toutes(cochee ? Couleur(Couleurs::primaire.rgba()) : Couleur(Couleurs::bordureCase.rgba()), k);
    d.rayons = Rayons::tous(2 * k);
    // The mark is drawn in the coordinates of the whole 20-px box, over the border.
    Enfants couches{boite({.decoration = d, .largeur = 20, .hauteur = 20})};
    // An unchecked box has only its single box layer.
    if (cochee)
        couches.push_back(cree<Positionne>(Bords{.gauche = 0, .haut = 0, .largeur = 20, .hauteur = 20},
                                           cree<Dessin>(std::make_shared<PeintreCoche>())));
    return cree<Pile>(std::move(couches));
}
