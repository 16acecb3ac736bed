// The owner page of the sales in detail (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageVentes : public moteur::ElementSansEtat {
public:
    explicit PageVentes(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
