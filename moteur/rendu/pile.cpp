/*
 * Lays children on top of each other. Non-positioned children are laid out under constraints
 * chosen by m_ajustement, and the stack takes the largest of their sizes. Positioned children then
 * get tight constraints from their edges, or from their own width and height, and are placed by
 * those edges or by the alignment. Intrinsic sizes are the maximum over non-positioned children.
 * The type declares that it paints by its size, paints nothing of its own, and is a pass-through,
 * so cover searches descend into it.
 */
#include "moteur/rendu/pile.h"

#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"
namespace moteur {

// etendre forces the largest size the parent allows, and passer forwards c unchanged. The return
// after the switch covers values outside the enum.
Contraintes RenduPile::pourNonPositionnes(const Contraintes& c) const {
    switch (m_ajustement) {
    case AjustementPile::lache:
        return c.lachees();
    case AjustementPile::etendre:
        return Contraintes::serrees(c.plusGrande());
    case AjustementPile::passer:
        return c;
    }
    return c;
}

// sec chooses dry sizing over real layout; both take the running maximum. Example: children 50x30
// and 80x20 with zero minimums give 80x30, then constrained. With no non-positioned child, the
// stack takes the largest allowed size.
Taille RenduPile::tailleDe(const Contraintes& c, bool sec) {
    bool aucun = true;
    double l = c.minLargeur, h = c.minHauteur;
    const Contraintes k = pourNonPositionnes(c);
    for (RenduBoite* e : m_enfants) {
        if (e->donneesParent().positionne()) continue;
        aucun = false;
        Taille t;
        if (sec) {
            t = e->tailleSeche(k);
        } else {
            // parentUtiliseTaille is true because the stack's own size is derived from this
            // child's size.
            e->mettreEnPage(k, true);
            t = e->taille();
        }
        l = std::max(l, t.largeur);
        h = std::max(h, t.hauteur);
    }
    if (aucun) return c.plusGrande();
    return c.contraindre({l, h});
}

void RenduPile::executerMiseEnPage() {
    // The stack's size is set first because the positioned children below depend on it.
    definirTaille(tailleDe(contraintes(), false));
    const Taille t = taille();
    for (RenduBoite* e : m_enfants) {
        DonneesParent& dp = e->donneesParent();
        if (!dp.positionne()) {
            // Non-positioned children were already laid out in tailleDe; here they are only
            // placed.
            dp.decalage = m_alignement.placer(t, e->taille());
            continue;
        }
        Contraintes k;
        // Two opposite edges fix the width, clamped at 0: a width of 300 with gauche 20 and droite
        // 30 gives 250.
        if (dp.gauche && dp.droite)
            k.minLargeur = k.maxLargeur = std::max(0.0, t.largeur - *dp.droite - *dp.gauche);
        else if (dp.largeur)
            k.minLargeur = k.maxLargeur = *dp.largeur;
        if (dp.haut && dp.bas)
            k.minHauteur = k.maxHauteur = std::max(0.0, t.hauteur - *dp.bas - *dp.haut);
        else if (dp.hauteur)
            k.minHauteur = k.maxHauteur = *dp.hauteur;
        e->mettreEnPage(k, true);
        const Taille te = e->taille();
        const Decalage alig = m_alignement.placer(t, te);
        // gauche wins over droite, and alignment applies only when neither is set. Example: droite
        // 10, child width 50, stack width 300 gives x = 240.
        const double x = dp.gauche ? *dp.gauche : dp.droite ? t.largeur - *dp.droite - te.largeur : alig.dx;
        const double y = dp.haut ? *dp.haut : dp.bas ? t.hauteur - *dp.bas - te.hauteur : alig.dy;
        dp.decalage = {x, y};
    }
}

Taille RenduPile::calculerTailleSeche(const Contraintes& c) {
    return tailleDe(c, true);
}

// Positioned children are ignored, and the answer is 0 when there are no other children.
#define MOTEUR_PILE_INTRINSEQUE(nom, appel)                                                                  \
    double RenduPile::nom(double v) {                                                                        \
        double r = 0;                                                                                        \
        for (RenduBoite * e : m_enfants)                                                                     \
            if (!e->donneesParent().positionne()) r = std::max(r, e->appel(v));                              \
        return r;                                                                                            \
    }
MOTEUR_PILE_INTRINSEQUE(calculerLargeurMin, largeurMinIntrinseque)
MOTEUR_PILE_INTRINSEQUE(calculerLargeurMax, largeurMaxIntrinseque)
MOTEUR_PILE_INTRINSEQUE(calculerHauteurMin, hauteurMinIntrinseque)
MOTEUR_PILE_INTRINSEQUE(calculerHauteurMax, hauteurMaxIntrinseque)
#undef MOTEUR_PILE_INTRINSEQUE

namespace {
// Painting by its size alone, nothing of its own but its children (see peinture_selon_taille.h).
[[maybe_unused]] const bool pileSelonTaille = declarerPeintSelonTaille(typeid(RenduPile), true);
// As a pass-through, chercherCouvertures descends into the stack's children to find opaque covers.
[[maybe_unused]] const bool pilePassage = declarerPassage(typeid(RenduPile)); // children where they lie, unclipped
} // namespace

} // namespace moteur
