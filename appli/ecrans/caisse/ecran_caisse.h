// The cashier's working screen: it first makes sure the signed-in member has an open register
// (declaring the float, or finishing a closing already begun), then shows the bills to collect,
// the room and the kitchen follow-up beside the panel of the chosen bill, and the register's
// actions: counter sale, takeaway order, tabs, cash-out, closing. `integre` is false on a device of
// type "caisse" (the dedicated station) and true for the shop form and inside the light-mode screen.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"

#include <cstdint>
#include <optional>
#include <string>

enum class VueCaisse { additions, salle, cuisine, reglees };

class EcranCaisse : public moteur::ElementAvecEtat {
public:
    EcranCaisse(bool integre, VueCaisse vueInitiale, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), integre(integre), vueInitiale(vueInitiale) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    // "À encaisser", followed by " (n)" when n bills are open.
    static std::string libelleAdditions(size_t ouvertes);
    // The notice of cash handed in by waiters, none when there is nothing to count.
    static std::optional<std::string> avisRemises(int64_t remises);
    // The key of an open bill: its session, else its order.
    static std::string cle(const Json& addition);

    bool integre;
    VueCaisse vueInitiale;
};
