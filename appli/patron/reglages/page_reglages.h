// The owner page of the venue's settings (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageReglages : public moteur::ElementSansEtat {
public:
    explicit PageReglages(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
