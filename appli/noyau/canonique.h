// The canonical text of an operation envelope: the exact bytes that the device signs.
#pragma once

#include "noyau/json.h"

#include <string>

namespace canonique {

// Throws std::invalid_argument("Nombre à virgule interdit dans une opération") for a real number.
std::string canonique(const Json& enveloppe);
// The UTF-8 bytes of canonique() (std::string holds them as they are).
std::string octetsCanoniques(const Json& enveloppe);

} // namespace canonique
