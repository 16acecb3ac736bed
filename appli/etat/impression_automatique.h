// Prints every new kitchen or bar ticket once on each of this device's automatic printers of its
// station, by itself; a printer that does not answer gets it once it does. It wraps the working
// screen, shows it unchanged, and works beside it as long as it is shown.
#pragma once

#include "moteur/elements/composants.h"

#include <cstddef>

class ImpressionAutomatique : public moteur::ElementAvecEtat {
public:
    explicit ImpressionAutomatique(moteur::PtrElement enfant, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), enfant(std::move(enfant)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    moteur::PtrElement enfant;

    // The device setting that remembers the tickets already printed, across restarts: a JSON array
    // of the ids printed on every printer, the most recent last, then one object
    // {"id": ticket id, "imprimantes": [printer ids]} per ticket that some printers still lack.
    // Its absence marks the first run, which prints nothing.
    static constexpr const char* cleReglage = "tickets_imprimes";
    static constexpr std::size_t retenus = 400;
    static constexpr const char* chemin = "/cuisine/tickets";
};
