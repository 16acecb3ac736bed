// The owner page of the staff, their planning and time records (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PagePersonnel : public moteur::ElementSansEtat {
public:
    explicit PagePersonnel(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
