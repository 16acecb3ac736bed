// What the staff modules share: whether they are offered on this device, and the day and
// time-of-day routines of their day pickers and time fields (also used by owner pages).
#pragma once

#include "noyau/horaires.h"
#include "noyau/format.h"

#include "moteur/etat/fournisseurs.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The staff modules are offered on this device (always).
inline const moteur::Fournisseur<bool> modulesProposesProvider([](moteur::Ref) { return true; });
