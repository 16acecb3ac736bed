// The owner sign-in screen: phone number and password of the owner account, handed to
// `PatronNotifier::connecter`, the error it gives back, the way back to the staff application
// and two pointers to the owner web portal.
#pragma once

#include "moteur/elements/composants.h"

#include <functional>

class ConnexionPatron : public moteur::ElementAvecEtat {
public:
    explicit ConnexionPatron(std::function<void()> revenir, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), revenir(std::move(revenir)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::function<void()> revenir;
};
