/*
 * Clamps scroll moves to 0..maximum and calls surChangement only when the position really changes.
 */
#include "moteur/defilement/controleur.h"

#include <algorithm>

namespace moteur {

double ControleurDefilement::allerA(double v) {
    const double n = std::clamp(v, 0.0, m_maximum);
    const double d = n - m_position;
    if (d == 0) return 0;
    m_position = n;
    if (surChangement) surChangement();
    return d;
}

void ControleurDefilement::definirMaximum(double m) {
    m_maximum = std::max(0.0, m);
    // A smaller maximum pulls the position in without calling the listener.
    if (m_position > m_maximum) m_position = m_maximum;
}

} // namespace moteur
