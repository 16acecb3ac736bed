// Group opacity of the staff screens: nothing at 0, the child directly at 1, an offscreen layer
// (kept between paints) in between; the opacity is held to 0..1 and turned into an alpha 0..255.
#pragma once

#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/boites.h"

namespace kit {

class RenduOpacite : public moteur::RenduOpacite {
public:
    using moteur::RenduOpacite::RenduOpacite;
    // A layer of its own is needed exactly when there is a child and 1 ≤ alpha ≤ 254.
    bool besoinCalque() const { return enfant() && alpha() >= 1 && alpha() <= 254; }
    bool peintEnfant() const { return alpha() > 0; }
};

} // namespace kit

class Opacite : public moteur::ElementRenduEnfant {
public:
    Opacite(double opacite, moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), opacite(opacite) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override;
    void mettreAJourRendu(moteur::RenduBoite& r) const override;
    double opacite;
};
