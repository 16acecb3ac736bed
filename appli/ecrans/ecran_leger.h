// The one-phone screen of a device paired in light mode: the floor, the kitchen board, the register
// and the alerts under a bottom tab bar; a table opened from the floor or an alert lays its detail
// over the whole screen, and the phone vibrates when the alerts rise.
#pragma once

#include "moteur/elements/composants.h"

enum class OngletLeger { salle, cuisine, caisse, alertes };

class EcranLeger : public moteur::ElementAvecEtat {
public:
    explicit EcranLeger(OngletLeger onglet, moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)), onglet(onglet) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    OngletLeger onglet; // the tab shown first
};
