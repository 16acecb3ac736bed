// Glyph runs drawn the same whatever was drawn before them.
#pragma once

#include <QPointF>

class QGlyphRun;
class QPainter;

namespace moteur {

// `glyphes` (positions relative to `origine`) in the painter's pen, as QPainter::drawGlyphRun draws
// them. Qt's raster engine renders glyphs up to 64 device pixels through FreeType's glyph cache,
// each at its own subpixel offset, and fills larger ones as outlines, which its FreeType engine
// loads with the offset the shared face kept from the last glyph rendered into that cache: a large
// title would land a fiftieth of a pixel apart from one frame to the next, depending on the texts
// drawn before it. Those are filled here from outlines loaded once per face, size and glyph.
void dessinerGlyphes(QPainter& peintre, QPointF origine, const QGlyphRun& glyphes);

} // namespace moteur
