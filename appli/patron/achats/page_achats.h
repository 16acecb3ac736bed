// The owner page of purchasing and margins (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageAchats : public moteur::ElementSansEtat {
public:
    explicit PageAchats(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
