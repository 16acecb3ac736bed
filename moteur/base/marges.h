// Edge insets (padding, margins, border widths) in logical pixels, one value per side.
#pragma once

#include "moteur/base/geometrie.h"

namespace moteur {

// Four independent side values; horizontal() and vertical() add the opposite sides.
struct Marges {
    double gauche = 0, haut = 0, droite = 0, bas = 0;

    static constexpr Marges toutes(double v) { return {v, v, v, v}; }
    static constexpr Marges symetriques(double horizontal, double vertical) {
        return {horizontal, vertical, horizontal, vertical};
    }
    constexpr double horizontal() const { return gauche + droite; }
    constexpr double vertical() const { return haut + bas; }
    constexpr Decalage coinHautGauche() const { return {gauche, haut}; }
    constexpr Marges operator+(const Marges& o) const {
        return {gauche + o.gauche, haut + o.haut, droite + o.droite, bas + o.bas};
    }
    // Moves the origin in by left and top and shrinks by both sides: insets {5, 10, 5, 10} on {0,
    // 0, 100, 50} give {5, 10, 90, 30}; the size can turn negative, which Rect::vide reports.
    constexpr Rect reduire(const Rect& r) const {
        return {r.x + gauche, r.y + haut, r.largeur - horizontal(), r.hauteur - vertical()};
    }
    // The inverse of reduire for the same insets.
    constexpr Rect agrandir(const Rect& r) const {
        return {r.x - gauche, r.y - haut, r.largeur + horizontal(), r.hauteur + vertical()};
    }
    constexpr bool nulles() const { return gauche == 0 && haut == 0 && droite == 0 && bas == 0; }
    constexpr bool operator==(const Marges&) const = default;
};

} // namespace moteur
