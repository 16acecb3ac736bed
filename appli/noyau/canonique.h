// The canonical text of an operation envelope: the exact bytes that the device signs.
#pragma once

#include "noyau/json.h"

#include <string>

namespace canonique {

// The top-level members "signature", "epoque", "seq_lieu" and "preuves" are left out; object members
// are sorted by the bytes of their keys; no whitespace. Throws std::invalid_argument:
// "Nombre à virgule interdit dans une opération" for any real number (2.0 included),
// "Valeur non prise en charge : <type>" for a value JSON text cannot hold (binary), and
// "Texte UTF-8 invalide dans une opération" for a text that is not valid UTF-8.
std::string canonique(const Json& enveloppe);
// The UTF-8 bytes of canonique() (std::string holds them as they are).
std::string octetsCanoniques(const Json& enveloppe);

} // namespace canonique
