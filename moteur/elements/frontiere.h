// A repaint boundary around a part of the page that changes on its own and moves as a whole (a card
// of a list, a tile of a board): see RenduFrontierePeinture.
#pragma once

#include "moteur/base/couleur.h"
#include "moteur/elements/noeud_rendu.h"

#include <optional>

namespace moteur {

class FrontierePeinture : public ElementRenduEnfant {
public:
    explicit FrontierePeinture(PtrElement enfant, Cle cle = {}) : ElementRenduEnfant(std::move(enfant), std::move(cle)) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;

    // The opaque colour of what lies under its box wherever it goes (the page's plain background):
    // the box is then painted opaque, over that colour, and drawn again by a plain copy.
    std::optional<Couleur> fond;
};

} // namespace moteur
