// Rasterised decorations, reused wherever the same decoration is painted at the same device size
// (a grid of identical cards costs one rasterisation); an opaque box with rounded corners, at any size
// larger than its corners, from one small image of its corners (cards of every height share it). Only
// for axis-aligned painting, where snapped edges put every decoration on whole device pixels.
#pragma once

#include "moteur/base/decoration.h"

#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;

namespace moteur {

namespace cacheDecorations {
// Paints `d` on `r` (already snapped) through the cache when the painter's transform allows it;
// answers false when the caller must paint directly. A plain opaque rectangle leaves out the device
// pixels of `dessous`, painted over opaque later in the pass (see couverturesDessous).
bool peindre(QPainter& p, const DecorationBoite& d, const Rect& r, const QRegion& dessous = {});
// The device pixels that `peindre(p, d, r)` fills with one opaque colour before anything else: a
// plain opaque rectangle on whole pixels, or the band between the corners of a rounded one already
// drawn once; empty otherwise.
QRect couverture(const QPainter& p, const DecorationBoite& d, const Rect& r);
void vider();
size_t taille();
} // namespace cacheDecorations

} // namespace moteur
