// The page that stands in for a working screen not built yet: the staff header (its title, the
// venue and device, the member menu) above a line saying that the screen comes soon, so that all
// that the member menu opens stays reachable.
#pragma once

#include "moteur/elements/element.h"

#include <string>

moteur::PtrElement pageProvisoire(std::string titre);
