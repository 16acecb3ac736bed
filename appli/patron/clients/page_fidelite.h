// The owner page of the loyalty service link (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageFidelite : public moteur::ElementSansEtat {
public:
    explicit PageFidelite(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
