// The owner page of the cash-register closings (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageClotures : public moteur::ElementSansEtat {
public:
    explicit PageClotures(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
