// Measuring a path along its length: total length, the piece between two distances, and dashes
// laid along the contour.
#pragma once

#include <QPainterPath>
#include <vector>

namespace moteur {

class MesureChemin {
public:
    explicit MesureChemin(const QPainterPath& chemin);
    double longueur() const { return m_longueur; }
    // The piece of the path from distance `debut` to `fin` (as an open polyline, per contour).
    QPainterPath extraire(double debut, double fin) const;

private:
    struct Segment {
        QPointF a, b;
        double debut, longueur;
        bool nouveauContour;
    };
    std::vector<Segment> m_segments;
    double m_longueur = 0;
};

// Dashes of length `trait` separated by `espace` along the whole path, starting at distance 0.
QPainterPath tirets(const QPainterPath& chemin, double trait, double espace);

} // namespace moteur
