// The "Plus" page of the owner shell: every section the user may open as a tile, then the account
// actions (all venues, switching venue, signing out, back to the restaurant application).
#pragma once

#include "patron/rubriques.h"

#include "moteur/elements/composants.h"
#include "moteur/etat/fournisseurs.h"

#include <functional>

class PagePlus : public moteur::ElementSansEtat {
public:
    explicit PagePlus(std::function<void(const Rubrique&)> aller, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), aller(std::move(aller)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::function<void(const Rubrique&)> aller;
};

// Always true: the tile back to the restaurant application is always offered.
extern const moteur::Fournisseur<bool> sortiePatronProvider;
