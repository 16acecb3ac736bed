// The one-phone screen of a device paired in light mode (for now a page that names it).
#pragma once

#include "moteur/elements/composants.h"

enum class OngletLeger { salle, cuisine, caisse, alertes };

class EcranLeger : public moteur::ElementSansEtat {
public:
    explicit EcranLeger(OngletLeger onglet, moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)), onglet(onglet) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    OngletLeger onglet;
};
