// The owner page of all the account's venues: the current day of each, with totals, read again
// every 60 s; a tap on a venue's card opens that venue (`ouvrirEtablissement` with its id).
#pragma once

#include "moteur/elements/composants.h"

#include <functional>
#include <string>

class PageGroupe : public moteur::ElementSansEtat {
public:
    explicit PageGroupe(std::function<void(std::string)> ouvrirEtablissement, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ouvrirEtablissement(std::move(ouvrirEtablissement)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::function<void(std::string)> ouvrirEtablissement;
};
