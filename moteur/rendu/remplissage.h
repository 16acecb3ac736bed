// Fills of axis-aligned rectangles that give the same pixels whatever the clip and however the area is
// split. Qt's raster engine draws an antialiased rectangle fill as a thick line clipped in floating
// point: even on whole device pixels, an edge pixel may come out a unit off the colour, and which one
// depends on the rectangle's size and on the clip, so a part repainted under a clip or filled in
// pieces would not match a frame painted whole. A rectangle on whole device pixels is filled without
// antialiasing (exactly its pixels).
//
// Translucent fills (scrims, tinted panels) are also kept on the painting thread: Qt's raster engine
// hands a blend of more than about a hundred rows to its thread pool and waits for it; for the fills
// of one frame the hand-off and the wake-ups cost more than the blend. The rectangle is blended in
// bands of a few dozen device rows instead: the same pixels, the same arithmetic, only the calls are
// split.
#pragma once

class QColor;
class QPainter;
class QRect;
class QRectF;

namespace moteur {

// Does what `p.fillRect(r, c)` does, except that a rectangle falling on whole device pixels fills
// exactly those pixels.
void remplirRectangle(QPainter& p, const QRectF& r, const QColor& c);
// Fills exactly the device pixels `r` (`p` at the identity transform) with `c`.
void remplirPixels(QPainter& p, const QRect& r, const QColor& c);

} // namespace moteur
