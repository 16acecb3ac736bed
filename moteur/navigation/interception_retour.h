// Lets a screen catch the system back action (Escape, a phone's back button) while it shows
// something laid over itself, such as a detail over a list: back closes that first. The root
// navigator asks the interceptions of the top layer (the top open route, or the page when none is
// open), newest first, before it closes that route; an inactive one lets back pass.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>

namespace moteur {

class InterceptionRetour : public ElementAvecEtat {
public:
    InterceptionRetour(bool actif, std::function<void()> surRetour, PtrElement enfant, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), actif(actif), surRetour(std::move(surRetour)),
          enfant(std::move(enfant)) {}
    std::unique_ptr<State> creerEtat() const override;

    bool actif;                      // while false, back goes on to the route or the system
    std::function<void()> surRetour; // called instead of closing, when active
    PtrElement enfant;
};

} // namespace moteur
