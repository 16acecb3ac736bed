// The working screen of a ready device, chosen from its type, the venue's kind and light mode: the
// kitchen display, the register (dedicated station or shop form), the one-phone screen, or the
// waiter screen. An empty box while the device is not ready.
#pragma once

#include "moteur/elements/composants.h"

struct Pret;

class EcranService : public moteur::ElementSansEtat {
public:
    explicit EcranService(moteur::Cle cle = {}) : ElementSansEtat(std::move(cle)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // The working screen for this ready state.
    static moteur::PtrElement ecranDeTravail(const Pret& pret);
};
