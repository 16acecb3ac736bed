// The owner page of the known customers (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageClients : public moteur::ElementSansEtat {
public:
    explicit PageClients(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
