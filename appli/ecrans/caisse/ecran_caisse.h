// The cash-register screen (for now a page that names it). `integre` is false on a device of type
// "caisse" (the dedicated station) and true for the shop form and inside the light-mode screen.
#pragma once

#include "moteur/elements/composants.h"

enum class VueCaisse { additions, salle, cuisine, reglees };

class EcranCaisse : public moteur::ElementSansEtat {
public:
    EcranCaisse(bool integre, VueCaisse vueInitiale, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), integre(integre), vueInitiale(vueInitiale) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    bool integre;
    VueCaisse vueInitiale;
};
