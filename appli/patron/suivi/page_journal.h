// The owner page of the venue's journal (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageJournal : public moteur::ElementSansEtat {
public:
    explicit PageJournal(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
