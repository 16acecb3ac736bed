// Input filters: each sees the value before and after an edit and answers the value to keep.
// They apply to what the edit inserted: the rest of the text is left as it was.
#pragma once

#include "moteur/saisie/controleur.h"

#include <functional>

namespace moteur {

using FiltreSaisie = std::function<ValeurEdition(const ValeurEdition& avant, const ValeurEdition& apres)>;

// Keeps only the digits 0 to 9 of what is typed or pasted.
FiltreSaisie filtreChiffres();
// As filtreChiffres, and also a minus sign "-" inserted at the very start of a text that holds none.
FiltreSaisie filtreEntierSigne();
// At most `maximum` characters (code points); typed or pasted text is cut at the limit.
FiltreSaisie filtreLongueur(int maximum);

} // namespace moteur
