// The application root `Brasto` and its router: seven top-level locations and one redirect rule,
// `destination`, computed from the device, staff and owner states. Screens never move between these
// locations: they change a state and the router follows.
#pragma once

#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/patron.h"

#include "moteur/elements/composants.h"
#include "moteur/etat/fournisseurs.h"

#include <memory>
#include <string>
#include <vector>

namespace moteur {
class Routeur;
}

// The only location allowed for these states.
std::string destination(const EtatAppli& appli, const EtatEquipe& equipe, const EtatPatron& patron);

// The roles that may sign in on this device, in the order offered.
std::vector<std::string> rolesPermis(const Pret& pret);

// The router, made once for the process: it reads (without watching) the three states when it
// redirects, and runs its rule again on every change of the device state, of whether the owner
// space is closed, and of the signed-in member and lock.
extern const moteur::Fournisseur<std::shared_ptr<moteur::Routeur>> routeurProvider;

// The root: the router's page under the toast layer, a default text style, and a listener that
// records every touch as staff activity. It ties the owner space to the device and staff states.
// Mount it under a `PorteeEtat`.
class Brasto : public moteur::ElementAvecEtat {
public:
    explicit Brasto(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};
