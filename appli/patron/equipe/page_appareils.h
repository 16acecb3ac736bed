// The owner page of the paired devices and pairing codes (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageAppareils : public moteur::ElementSansEtat {
public:
    explicit PageAppareils(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
