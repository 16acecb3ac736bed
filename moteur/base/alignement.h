// Alignment of a child inside a box: x and y from -1 (start) to 1 (end), 0 is the centre.
#pragma once

#include "moteur/base/geometrie.h"

namespace moteur {

struct Alignement {
    double x = 0, y = 0;

    static constexpr Alignement hautGauche() { return {-1, -1}; }
    static constexpr Alignement hautCentre() { return {0, -1}; }
    static constexpr Alignement hautDroite() { return {1, -1}; }
    static constexpr Alignement centreGauche() { return {-1, 0}; }
    static constexpr Alignement centre() { return {0, 0}; }
    static constexpr Alignement centreDroite() { return {1, 0}; }
    static constexpr Alignement basGauche() { return {-1, 1}; }
    static constexpr Alignement basCentre() { return {0, 1}; }
    static constexpr Alignement basDroite() { return {1, 1}; }

    // Where a box of size `enfant` sits inside a box of size `parent`.
    constexpr Decalage placer(Taille parent, Taille enfant) const {
        return {(parent.largeur - enfant.largeur) * (x + 1) / 2,
                (parent.hauteur - enfant.hauteur) * (y + 1) / 2};
    }
    constexpr bool operator==(const Alignement&) const = default;
};

} // namespace moteur
