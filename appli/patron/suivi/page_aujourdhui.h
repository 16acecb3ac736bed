// The owner page of the owner's home page; `allerA` opens another section by its path (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <string>

class PageAujourdhui : public moteur::ElementSansEtat {
public:
    explicit PageAujourdhui(std::function<void(std::string)> allerA, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), allerA(std::move(allerA)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::function<void(std::string)> allerA;
};
