// The owner page of the team members, their rights and codes (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageEquipe : public moteur::ElementSansEtat {
public:
    explicit PageEquipe(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
