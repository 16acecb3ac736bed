#include "moteur/rendu/remplissage.h"

#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <cmath>

namespace moteur {

namespace {

// Rows per call: Qt's raster engine keeps a blend of fewer than 96 spans on the calling thread, and a
// band of whole device pixels is one span per row (up to two more per row where the clip is not one
// rectangle).
constexpr int rangsParBande = 48;

bool entier(double v) {
    return std::abs(v - std::round(v)) <= 1e-6;
}

} // namespace

void remplirRectangle(QPainter& p, const QRectF& r, const QColor& c) {
    const QTransform t = p.deviceTransform();
    QPaintEngine* moteurQt = p.paintEngine();
    // Opaque fills are plain memory fills (never split by Qt); other painters, modes and transforms
    // keep Qt's own path.
    if (c.alpha() == 255 || c.alpha() == 0 || !moteurQt || moteurQt->type() != QPaintEngine::Raster ||
        t.type() > QTransform::TxScale || p.compositionMode() != QPainter::CompositionMode_SourceOver) {
        p.fillRect(r, c);
        return;
    }
    const QRectF d = t.mapRect(r.normalized());
    // With antialiasing, only a rectangle on whole device pixels is covered by whole pixels alone (its
    // pixels then are those of the rounded rectangle below); off the grid, its edges blend partly.
    const bool lisse = p.testRenderHint(QPainter::Antialiasing);
    if (lisse && !(entier(d.left()) && entier(d.top()) && entier(d.right()) && entier(d.bottom()))) {
        p.fillRect(r, c);
        return;
    }
    // The device rectangle Qt fills without antialiasing: each edge rounded to the nearest pixel line.
    const int x0 = qRound(d.left()), y0 = qRound(d.top()), x1 = qRound(d.right()), y1 = qRound(d.bottom());
    if (x1 <= x0 || y1 <= y0) return;
    if (y1 - y0 <= rangsParBande) {
        p.fillRect(r, c);
        return;
    }
    p.save();
    p.resetTransform();
    for (int y = y0; y < y1; y += rangsParBande)
        p.fillRect(QRect(x0, y, x1 - x0, std::min(rangsParBande, y1 - y)), c);
    p.restore();
}

} // namespace moteur
