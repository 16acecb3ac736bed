/*
 * Creates and updates the render objects for stacks and wrapping rows, and writes the positioned
 * child's edges into its parent data.
 */
#include "moteur/elements/pile.h"

namespace moteur {

std::unique_ptr<RenduBoite> Pile::creerRendu() const {
    return std::make_unique<RenduPile>(alignement);
}

// `ajustement` is not passed to the constructor. It reaches the render object here, which runs
// right after creerRendu on mount.
void Pile::mettreAJourRendu(RenduBoite& r) const {
    auto& p = static_cast<RenduPile&>(r);
    p.definirAlignement(alignement);
    p.definirAjustement(ajustement);
}

// Each changer call comes before `|| c`, so all six run even after one reports a change. The
// result is true if any of them does.
bool Positionne::appliquer(DonneesParent& d) const {
    bool c = changer(d.gauche, bords.gauche);
    c = changer(d.haut, bords.haut) || c;
    c = changer(d.droite, bords.droite) || c;
    c = changer(d.bas, bords.bas) || c;
    c = changer(d.largeur, bords.largeur) || c;
    return changer(d.hauteur, bords.hauteur) || c;
}

// `alignement` and `vertical` are not passed here; mettreAJourRendu sets them right after
// creation.
std::unique_ptr<RenduBoite> Repli::creerRendu() const {
    return std::make_unique<RenduRepli>(espacement, espacementRuns);
}

void Repli::mettreAJourRendu(RenduBoite& r) const {
    auto& p = static_cast<RenduRepli&>(r);
    p.definirEspacements(espacement, espacementRuns);
    p.definirAlignement(alignement);
    p.definirVertical(vertical);
}

} // namespace moteur
