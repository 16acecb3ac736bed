// The waiter's working screen (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class EcranServeur : public moteur::ElementSansEtat {
public:
    explicit EcranServeur(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
