// A page that only says something: a title and one line under it, centred on the page background
// (pages not built yet, in the staff screens and in the owner space).
#pragma once

#include "moteur/elements/element.h"

#include <string>

// The line of a page whose screen is not built yet.
inline constexpr const char* texteBientot = "Cet écran arrive bientôt.";

moteur::PtrElement pageTitre(std::string titre, std::string ligne);
