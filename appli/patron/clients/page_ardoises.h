// The owner page of the customer tabs (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageArdoises : public moteur::ElementSansEtat {
public:
    explicit PageArdoises(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
