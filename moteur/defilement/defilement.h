// A one-child scroll view (vertical or horizontal) driven by drags along its axis and by the wheel,
// clamped at both ends. Inside a maximum height it shrink-wraps its content; `auMoinsLaVue` makes the
// content at least as long as the viewport.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/rendu/flex.h"

#include <memory>

namespace moteur {

class ControleurDefilement;

class DefilementSimple : public ElementAvecEtat {
public:
    explicit DefilementSimple(PtrElement enfant, Axe axe = Axe::vertical, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), enfant(std::move(enfant)), axe(axe) {}
    std::unique_ptr<State> creerEtat() const override;

    PtrElement enfant;
    Axe axe;
    bool auMoinsLaVue = false;
    // Optional: a controller owned by the caller (to read or set the position).
    std::shared_ptr<ControleurDefilement> controleur;
};

} // namespace moteur
