// Easing curves: maps the linear progress t in [0, 1] of an animation to its eased value.
#pragma once

namespace moteur {

// A cubic Bézier from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2), as in CSS.
class Courbe {
public:
    constexpr Courbe(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}
    double transformer(double t) const;
    bool operator==(const Courbe&) const = default;

private:
    double m_x1, m_y1, m_x2, m_y2;
};

namespace courbes {
inline constexpr Courbe lineaire{0, 0, 1, 1};
inline constexpr Courbe ease{0.25, 0.1, 0.25, 1.0};
inline constexpr Courbe easeIn{0.42, 0, 1.0, 1.0};
inline constexpr Courbe easeOut{0, 0, 0.58, 1.0};
inline constexpr Courbe easeInOut{0.42, 0, 0.58, 1.0};
inline constexpr Courbe fastOutSlowIn{0.4, 0, 0.2, 1.0};
} // namespace courbes

} // namespace moteur
