// The owner page of the points to check: what the server flagged for the owner's attention; each
// pending point is marked as handled with an optional comment, and the handled ones stay listed.
#pragma once

#include "moteur/elements/composants.h"

class PageAVerifier : public moteur::ElementSansEtat {
public:
    explicit PageAVerifier(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
