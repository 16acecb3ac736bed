// A box that runs a callback with its constraints during layout (before laying its child out), so
// that the element layer can build the child for the room actually offered.
#pragma once

#include "moteur/rendu/enfants.h"

namespace moteur {

class RenduConstructeur : public RenduBoiteEnfant {
public:
    std::function<void(const Contraintes&)> rappel;
    // The callback must run again at the next layout even with the same constraints.
    void marquerAReconstruire();

protected:
    void executerMiseEnPage() override;

private:
    bool m_aReconstruire = true;
    std::optional<Contraintes> m_dernieres;
};

} // namespace moteur
