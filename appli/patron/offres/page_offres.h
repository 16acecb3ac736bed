// The owner page of timed offers, promo codes and the dish of the day (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageOffres : public moteur::ElementSansEtat {
public:
    explicit PageOffres(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
