// The owner page of the menu (the articles of a shop) (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageCarte : public moteur::ElementSansEtat {
public:
    explicit PageCarte(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
