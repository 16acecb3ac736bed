// The owner sign-in screen (for now a page that names it, with its way back to the staff side).
#pragma once

#include "moteur/elements/composants.h"

#include <functional>

class ConnexionPatron : public moteur::ElementSansEtat {
public:
    explicit ConnexionPatron(std::function<void()> revenir, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), revenir(std::move(revenir)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::function<void()> revenir;
};
