// Painting of a text shadow: the glyphs in the shadow's colour, blurred by a Gaussian in device
// pixels when the shadow has a blur.
#pragma once

#include "moteur/texte/style_texte.h"

#include <QGlyphRun>
#include <QList>
#include <QPointF>

class QPainter;

namespace moteur {

// Draws `glyphes` (positions relative to `origine`) as the shadow `ombre`; `origine` already holds
// the shadow's offset.
void peindreOmbre(QPainter& peintre, QPointF origine, const QList<QGlyphRun>& glyphes,
                  const OmbreTexte& ombre);
// How far the shadow's blur reaches past its glyphs, in logical pixels (0 without a blur).
double margeOmbre(const OmbreTexte& ombre);

} // namespace moteur
