// The loading screen: shown while the device starts and while the owner space loads.
#pragma once

#include "moteur/elements/composants.h"

class EcranChargement : public moteur::ElementSansEtat {
public:
    using ElementSansEtat::ElementSansEtat;
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
};
