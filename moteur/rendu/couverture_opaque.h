// Boxes that paint a part of their box opaque before anything else of theirs: what would lie under
// that part (the frame's background, the plain fill of a box around them) need not be painted first.
// A type declares from its source file how to find that part; a subclass is not covered by its
// base's declaration.
#pragma once

#include "moteur/base/geometrie.h"

#include <QRect>
#include <QRegion>
#include <typeinfo>

class QPainter;

namespace moteur {

class RenduBoite;

// The device pixels of `p` that `r`, painted at `d` with `p`, covers with one opaque colour before
// it paints anything else; empty when none.
using CouvertureOpaque = QRect (*)(const RenduBoite& r, const QPainter& p, Decalage d);

// Answers true, so that a source file can declare its type in a namespace-scope constant.
bool declarerCouvertureOpaque(const std::type_info& type, CouvertureOpaque f);

QRect couvertureOpaque(const RenduBoite& r, const QPainter& p, Decalage d);

// Declares a type that paints nothing of its own and paints each child on the same painter, where
// `transformationEnfant` (a translation) puts it, unclipped or clipped to its own box: the boxes
// below it that cover opaque are looked for through it. Answers true, as above.
bool declarerPassage(const std::type_info& type);

// The device pixels of `p`, within `limite`, that boxes below `racine` cover opaque when `racine`
// paints its children with `p` at `d` (as `RenduBoiteEnfant` does): the covers of the children, and
// of their children through declared passages. A plain fill painted by `racine` before its children
// need not reach them: they are painted over later in the same pass.
QRegion couverturesDessous(const RenduBoite& racine, const QPainter& p, Decalage d, const QRect& limite);

} // namespace moteur
