/*
 * Defines an offset's Euclidean length, computed with std::hypot.
 */
#include "moteur/base/geometrie.h"

#include <cmath>

namespace moteur {

double Decalage::longueur() const {
    return std::hypot(dx, dy);
}

} // namespace moteur
