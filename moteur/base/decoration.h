// Box decorations: background colour, per-side border, per-corner radii, shadows, circle shape.
#pragma once

#include "moteur/base/couleur.h"
#include "moteur/base/geometrie.h"
#include "moteur/base/marges.h"

#include <optional>
#include <vector>

class QPainter;
class QPainterPath;

namespace moteur {

struct CoteBordure {
    Couleur couleur = 0xFF000000;
    double largeur = 0; // 0 or less: no side
    constexpr bool visible() const { return largeur > 0; }
    constexpr bool operator==(const CoteBordure&) const = default;
};

struct Bordure {
    CoteBordure gauche, haut, droite, bas;
    static constexpr Bordure toutes(Couleur c, double l) { return {{c, l}, {c, l}, {c, l}, {c, l}}; }
    Marges largeurs() const;
    bool uniforme() const { return gauche == haut && haut == droite && droite == bas; }
    // Every visible side on whole device pixels of ratio r (never thicker, at least one pixel).
    Bordure entiere(double r) const;
    constexpr bool operator==(const Bordure&) const = default;
};

// Corner radii (circular); a radius larger than half the box's smaller side is clamped to it.
struct Rayons {
    double hautGauche = 0, hautDroite = 0, basDroite = 0, basGauche = 0;
    static constexpr Rayons tous(double v) { return {v, v, v, v}; }
    constexpr bool nuls() const {
        return hautGauche <= 0 && hautDroite <= 0 && basDroite <= 0 && basGauche <= 0;
    }
    Rayons bornes(Taille t) const;
    constexpr bool operator==(const Rayons&) const = default;
};

struct OmbreBoite {
    Couleur couleur = 0x40000000;
    Decalage decalage;
    double flou = 0;      // blur radius; 0 is a hard shadow
    double etalement = 0; // spread
    constexpr bool operator==(const OmbreBoite&) const = default;
};

enum class Forme { rectangle, cercle };

struct DecorationBoite {
    std::optional<Couleur> couleur;
    std::optional<Bordure> bordure;
    Rayons rayons;
    std::vector<OmbreBoite> ombres;
    Forme forme = Forme::rectangle;

    bool operator==(const DecorationBoite&) const = default;
    Marges remplissage() const { return bordure ? bordure->largeurs() : Marges{}; }
    // Whether a point of the box lies inside its shape (a circle answers only inside the circle).
    bool contient(const Rect& boite, Decalage point) const;
    // How far the painting reaches outside the box (shadows).
    Marges debord() const;
    // The outline of the shape for the box.
    QPainterPath contourDe(const Rect& boite) const;
    void peindre(QPainter& p, const Rect& boite) const;
};

// A rounded rectangle with per-corner radii (clamped) as a path.
QPainterPath cheminArrondi(const Rect& r, Rayons rayons);

} // namespace moteur
