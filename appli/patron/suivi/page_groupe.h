// The owner page of the overview of all the account's venues; `choisir` opens a venue by its id (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <string>

class PageGroupe : public moteur::ElementSansEtat {
public:
    explicit PageGroupe(std::function<void(std::string)> choisir, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), choisir(std::move(choisir)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::function<void(std::string)> choisir;
};
