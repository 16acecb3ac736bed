#include "moteur/rendu/remplissage.h"

#include <QColor>
#include <QPaintEngine>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <algorithm>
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

void remplirPixels(QPainter& p, const QRect& r, const QColor& c) {
    if (!p.testRenderHint(QPainter::Antialiasing)) {
        p.fillRect(r, c);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, c);
    p.setRenderHint(QPainter::Antialiasing, true);
}

void remplirRectangle(QPainter& p, const QRectF& r, const QColor& c) {
    const QTransform t = p.deviceTransform();
    QPaintEngine* moteurQt = p.paintEngine();
    if (!moteurQt || moteurQt->type() != QPaintEngine::Raster || t.type() > QTransform::TxScale) {
        p.fillRect(r, c);
        return;
    }
    const QRectF d = t.mapRect(r.normalized());
    const bool surLaGrille = entier(d.left()) && entier(d.top()) && entier(d.right()) && entier(d.bottom());
    const bool lisse = p.testRenderHint(QPainter::Antialiasing);
    // Off the grid, an antialiased fill blends its edges: Qt's own.
    if (lisse && !surLaGrille) {
        p.fillRect(r, c);
        return;
    }
    const bool enBandes = c.alpha() != 255 && c.alpha() != 0 && p.compositionMode() == QPainter::CompositionMode_SourceOver;
    // The device rectangle Qt fills without antialiasing: each edge rounded to the nearest pixel line.
    const int x0 = qRound(d.left()), y0 = qRound(d.top()), x1 = qRound(d.right()), y1 = qRound(d.bottom());
    if (!enBandes || y1 - y0 <= rangsParBande) {
        // One call at the painter's own transform (saving and restoring a painter costs more than a fill).
        if (lisse) p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(r, c);
        if (lisse) p.setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    if (x1 <= x0) return;
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = y0; y < y1; y += rangsParBande)
        p.fillRect(QRect(x0, y, x1 - x0, std::min(rangsParBande, y1 - y)), c);
    p.restore();
}

} // namespace moteur
