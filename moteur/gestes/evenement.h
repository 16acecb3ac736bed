// A pointer event in the view's logical coordinates.
#pragma once

#include "moteur/base/geometrie.h"

namespace moteur {

struct EvenementPointeur {
    enum class Type { bas, deplacement, haut, annulation, molette };
    Type type = Type::bas;
    int pointeur = 0;
    Decalage position;   // in the view, logical pixels
    Decalage defilement; // wheel: how far to scroll (positive moves towards the end)
};

// Distance a pointer must travel before a drag takes over from a tap.
inline constexpr double seuilGlissement = 18;

} // namespace moteur
