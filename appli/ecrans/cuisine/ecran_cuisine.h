// The kitchen and bar ticket display (for now a page that names it). `integre`: shown inside the
// light-mode screen rather than on its own.
#pragma once

#include "moteur/elements/composants.h"

class EcranCuisine : public moteur::ElementSansEtat {
public:
    explicit EcranCuisine(bool integre, moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)), integre(integre) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    bool integre;
};
