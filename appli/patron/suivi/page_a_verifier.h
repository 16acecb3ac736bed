// The owner page of the points to check (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageAVerifier : public moteur::ElementSansEtat {
public:
    explicit PageAVerifier(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
