/*
 * Scales alpha by the clamped opacity and rounds it, leaving RGB unchanged: alpha 255 × 0.5 gives
 * 128.
 */
#include "moteur/base/couleur.h"

#include <algorithm>
#include <cmath>

namespace moteur {

Couleur Couleur::avecOpacite(double opacite) const {
    const int a = int(std::lround(alpha() * std::clamp(opacite, 0.0, 1.0)));
    return Couleur((uint32_t(a) << 24) | (argb & 0xFFFFFF));
}

} // namespace moteur
