// The owner page of the period reports and their export (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageRapports : public moteur::ElementSansEtat {
public:
    explicit PageRapports(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
