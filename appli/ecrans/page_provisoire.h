// The page that stands in for a working screen not built yet: its title on the page background and
// a line saying that the session works.
#pragma once

#include "moteur/elements/element.h"

#include <string>

moteur::PtrElement pageProvisoire(std::string titre);
