// The platform services the screens use — haptics, links, share, the temporary folder, file and
// picture selection, full screen — from one provider. The entry point sets them from the engine's
// services at start; tests set the engine's doubles. A plug-in the host did not register is
// empty, as is full screen without a window.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/plateforme/services.h"

#include <memory>

// Set before the first read of the provider (containers made afterwards use them). Until then,
// and after `poserServicesPlateforme({})`, the provider gives the defaults of `ServicesPlateforme`.
void poserServicesPlateforme(moteur::ServicesPlateforme services);

extern const moteur::Fournisseur<std::shared_ptr<const moteur::ServicesPlateforme>> plateformeProvider;
