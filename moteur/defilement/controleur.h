// The position of a scroll view, clamped between 0 and the content's overflow. Owned by whoever
// creates it (the scroll view's state by default); the viewport box follows it.
#pragma once

#include <functional>

namespace moteur {

class ControleurDefilement {
public:
    double position() const { return m_position; }
    double maximum() const { return m_maximum; }
    // Moves to `v` clamped; answers the distance actually moved.
    double allerA(double v);
    double defilerDe(double delta) { return allerA(m_position + delta); }

    // For the viewport: the overflow found at layout (which clamps the position) and the listener
    // told of every move.
    void definirMaximum(double m);
    std::function<void()> surChangement;

private:
    double m_position = 0;
    double m_maximum = 0;
};

} // namespace moteur
