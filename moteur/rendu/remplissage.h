// Fills of axis-aligned rectangles with a translucent colour (scrims, tinted panels) kept on the
// painting thread. Qt's raster engine hands a blend of more than about a hundred rows to its thread
// pool and waits for it; for the fills of one frame the hand-off and the wake-ups cost more than the
// blend. The rectangle is blended in bands of a few dozen device rows instead: the same pixels, the
// same arithmetic, only the calls are split.
#pragma once

class QColor;
class QPainter;
class QRectF;

namespace moteur {

// Does what `p.fillRect(r, c)` does, pixel for pixel.
void remplirRectangle(QPainter& p, const QRectF& r, const QColor& c);

} // namespace moteur
