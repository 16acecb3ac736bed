// The owner page of the stock back office (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageStock : public moteur::ElementSansEtat {
public:
    explicit PageStock(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
