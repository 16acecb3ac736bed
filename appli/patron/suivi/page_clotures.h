// The owner page of the register closings of one working day: per closing, who closed, the float,
// the cash expected beside the cash counted blind, the other means, the gap and its explanation.
#pragma once

#include "moteur/elements/composants.h"

class PageClotures : public moteur::ElementAvecEtat {
public:
    explicit PageClotures(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};
