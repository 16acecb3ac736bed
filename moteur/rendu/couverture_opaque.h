// Boxes that paint a part of their box opaque before anything else of theirs: what would lie under
// that part (the frame's background) need not be painted first. A type declares from its source
// file how to find that part; a subclass is not covered by its base's declaration.
#pragma once

#include "moteur/base/geometrie.h"

#include <QRect>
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

} // namespace moteur
