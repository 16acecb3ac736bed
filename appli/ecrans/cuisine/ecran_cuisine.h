// The kitchen and bar ticket board: the open tickets of one station in three columns by status
// (new, in preparation, ready), one large button that moves a ticket one step on, late tickets in
// red, a clock that ticks every 20 s, and the sold-out reports of a line or a dish. It is the working
// screen of a kitchen or bar device and, `integre`, the kitchen tab of the light mode.
#pragma once

#include "moteur/elements/composants.h"

class EcranCuisine : public moteur::ElementAvecEtat {
public:
    explicit EcranCuisine(bool integre, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), integre(integre) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    bool integre;

    // The clock's period.
    static constexpr moteur::Duree tic{20000};
};
