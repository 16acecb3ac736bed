// The waiter's own cash: opening it with the float carried, then what it holds; where the venue
// collects only at its register, the reminder to hand money over there.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <optional>

class MaCaisse : public moteur::ElementAvecEtat {
public:
    explicit MaCaisse(std::optional<Json> caisse, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), caisse(std::move(caisse)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::optional<Json> caisse; // "/equipe/ma-caisse", none when no cash is open
};
