/*
 * Turns each `notifier` call into an argument-less signal delivered to every listener.
 */
#include "moteur/routeur/relance.h"

namespace moteur {

Abonnement Relance::ecouter(std::function<void()> rappel) {
    return m_flux.ecouter([rappel = std::move(rappel)](const Signal&) { rappel(); });
}

void Relance::notifier() {
    m_flux.emettre(Signal{});
}

} // namespace moteur
