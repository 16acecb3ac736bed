// What an owner page not built yet shows: its header and a line saying that it comes soon.
#pragma once

#include "moteur/elements/element.h"

#include <string>

moteur::PtrElement pageAVenir(std::string titre);
