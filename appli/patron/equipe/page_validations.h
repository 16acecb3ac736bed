// The owner page of the remote approvals (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageValidations : public moteur::ElementSansEtat {
public:
    explicit PageValidations(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
