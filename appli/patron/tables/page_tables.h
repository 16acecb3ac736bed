// The owner page of the tables, their QR codes and the floor plan (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

class PageTables : public moteur::ElementSansEtat {
public:
    explicit PageTables(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
