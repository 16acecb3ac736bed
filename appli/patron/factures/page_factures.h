// The owner page of the normalized invoices (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageFactures : public moteur::ElementSansEtat {
public:
    explicit PageFactures(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
