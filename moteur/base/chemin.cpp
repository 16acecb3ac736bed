/*
 * Flattens a path into straight segments, each with its starting distance along the path; extraire
 * walks the segments that overlap a distance range, and tirets extracts such ranges repeatedly.
 */
#include "moteur/base/chemin.h"

#include <QLineF>
#include <algorithm>

namespace moteur {

MesureChemin::MesureChemin(const QPainterPath& chemin) {
    // Curves are flattened finely enough for dash ends to land within a hundredth of a pixel.
    constexpr double k = 16;
    // Flattening at 16× scale and dividing back gives a tolerance 16 times finer in the path's own
    // units.
    const QList<QPolygonF> contours = chemin.toSubpathPolygons(QTransform::fromScale(k, k));
    for (QPolygonF poly : contours) {
        for (QPointF& p : poly)
            p /= k;
        for (int i = 1; i < poly.size(); ++i) {
            const double l = QLineF(poly[i - 1], poly[i]).length();
            if (l <= 0) continue;
            // `i == 1` marks the first segment of each subpath.
            m_segments.push_back({poly[i - 1], poly[i], m_longueur, l, i == 1});
            m_longueur += l;
        }
    }
}

QPainterPath MesureChemin::extraire(double debut, double fin) const {
    QPainterPath p;
    debut = std::max(0.0, debut);
    fin = std::min(m_longueur, fin);
    if (fin <= debut) return p;
    bool ouvert = false;
    auto point = [](const Segment& s, double d) {
        const double t = std::clamp((d - s.debut) / s.longueur, 0.0, 1.0);
        return s.a + (s.b - s.a) * t;
    };
    for (const Segment& s : m_segments) {
        const double sf = s.debut + s.longueur;
        if (sf <= debut) continue;
        if (s.debut >= fin) break;
        // A moveTo at each new subpath keeps a piece from bridging two separate contours.
        if (!ouvert || s.nouveauContour) {
            p.moveTo(point(s, std::max(debut, s.debut)));
            ouvert = true;
        }
        p.lineTo(point(s, std::min(fin, sf)));
    }
    return p;
}

QPainterPath tirets(const QPainterPath& chemin, double trait, double espace) {
    QPainterPath res;
    const MesureChemin m(chemin);
    if (trait <= 0 || m.longueur() <= 0) return res;
    // Example: length 10, trait 3, espace 2: d = 0 and d = 5 give dashes [0,3] and [5,8], and d =
    // 10 stops the loop. A negative gap counts as zero.
    for (double d = 0; d < m.longueur(); d += trait + std::max(0.0, espace)) {
        res.addPath(m.extraire(d, std::min(d + trait, m.longueur())));
        if (espace <= 0 && trait >= m.longueur()) break;
    }
    return res;
}

} // namespace moteur
