// A repaint boundary around a part of the page that changes on its own and moves as a whole (a card
// of a list, a tile of a board): see RenduFrontierePeinture.
#pragma once

#include "moteur/elements/noeud_rendu.h"

namespace moteur {

class FrontierePeinture : public ElementRenduEnfant {
public:
    explicit FrontierePeinture(PtrElement enfant, Cle cle = {}) : ElementRenduEnfant(std::move(enfant), std::move(cle)) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite&) const override {}
};

} // namespace moteur
