// A colour as 0xAARRGGBB, the way the design tokens write them.
#pragma once

#include <QColor>
#include <cstdint>

namespace moteur {

struct Couleur {
    uint32_t argb = 0;

    constexpr Couleur() = default;
    constexpr Couleur(uint32_t v) : argb(v) {} // NOLINT: colours are written as literals
    constexpr int alpha() const { return int(argb >> 24); }
    constexpr int rouge() const { return int((argb >> 16) & 0xFF); }
    constexpr int vert() const { return int((argb >> 8) & 0xFF); }
    constexpr int bleu() const { return int(argb & 0xFF); }
    constexpr bool transparente() const { return alpha() == 0; }
    // The same colour with its alpha multiplied by `opacite` (0..1).
    Couleur avecOpacite(double opacite) const;
    QColor qt() const { return QColor::fromRgba(argb); }
    constexpr bool operator==(const Couleur&) const = default;
};

} // namespace moteur
