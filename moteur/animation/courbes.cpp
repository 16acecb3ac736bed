#include "moteur/animation/courbes.h"

#include <algorithm>
#include <cmath>

namespace moteur {

namespace {
double bezier(double a, double b, double m) {
    // One coordinate of the curve at parameter m, with end points 0 and 1.
    return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
}
} // namespace

double Courbe::transformer(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0 || t == 1) return t;
    if (m_x1 == m_y1 && m_x2 == m_y2) return t;
    // x(m) is increasing on [0, 1] for control x in [0, 1]: bisection finds m with x(m) = t.
    double debut = 0, fin = 1;
    for (int i = 0; i < 60; ++i) {
        const double milieu = (debut + fin) / 2;
        const double x = bezier(m_x1, m_x2, milieu);
        if (std::abs(x - t) < 1e-7) {
            debut = fin = milieu;
            break;
        }
        (x < t ? debut : fin) = milieu;
    }
    return bezier(m_y1, m_y2, (debut + fin) / 2);
}

} // namespace moteur
