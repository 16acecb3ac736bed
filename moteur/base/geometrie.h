// Logical-pixel geometry of the engine: offsets, sizes and rectangles (double precision).
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <algorithm>
#include <limits>

namespace moteur {

// An unbounded limit, as in a window with no scroll view that spans -infini to infini.
inline constexpr double infini = std::numeric_limits<double>::infinity();

// A displacement or point in logical pixels; arithmetic is per component, so {3, 4} * 2 gives {6,
// 8}.
struct Decalage {
    double dx = 0, dy = 0;
    constexpr Decalage operator+(Decalage o) const { return {dx + o.dx, dy + o.dy}; }
    constexpr Decalage operator-(Decalage o) const { return {dx - o.dx, dy - o.dy}; }
    constexpr Decalage operator-() const { return {-dx, -dy}; }
    constexpr Decalage operator*(double k) const { return {dx * k, dy * k}; }
    constexpr bool operator==(const Decalage&) const = default;
    // Euclidean norm, so {3, 4} gives 5.
    double longueur() const;
    QPointF qt() const { return {dx, dy}; }
    static Decalage de(QPointF p) { return {p.x(), p.y()}; }
};

struct Taille {
    double largeur = 0, hauteur = 0;
    constexpr bool operator==(const Taille&) const = default;
    // Half-open test against a box at the origin: for width 10, dx 0 is inside but dx 10 is not,
    // so two adjacent boxes never both hold a point.
    constexpr bool contient(Decalage p) const {
        return p.dx >= 0 && p.dy >= 0 && p.dx < largeur && p.dy < hauteur;
    }
    // A zero or negative extent on either axis counts as empty.
    constexpr bool vide() const { return largeur <= 0 || hauteur <= 0; }
    QSizeF qt() const { return {largeur, hauteur}; }
};

// Stored as origin plus size; the edges are derived, so a negative width puts droite left of
// gauche.
struct Rect {
    double x = 0, y = 0, largeur = 0, hauteur = 0;
    static constexpr Rect de(Decalage o, Taille t) { return {o.dx, o.dy, t.largeur, t.hauteur}; }
    // From the four edges: bords(10, 20, 50, 80) gives x 10, y 20, width 40, height 60.
    static constexpr Rect bords(double g, double h, double d, double b) { return {g, h, d - g, b - h}; }
    constexpr double gauche() const { return x; }
    constexpr double haut() const { return y; }
    constexpr double droite() const { return x + largeur; }
    constexpr double bas() const { return y + hauteur; }
    constexpr Decalage origine() const { return {x, y}; }
    constexpr Taille taille() const { return {largeur, hauteur}; }
    constexpr Decalage centre() const { return {x + largeur / 2, y + hauteur / 2}; }
    constexpr bool vide() const { return largeur <= 0 || hauteur <= 0; }
    // Same half-open rule as Taille::contient, shifted by the origin.
    constexpr bool contient(Decalage p) const {
        return p.dx >= x && p.dy >= y && p.dx < droite() && p.dy < bas();
    }
    constexpr Rect decale(Decalage d) const { return {x + d.dx, y + d.dy, largeur, hauteur}; }
    // Grows every side by d, so each extent grows by 2d; a negative d shrinks it and can make it
    // empty.
    constexpr Rect agrandi(double d) const { return {x - d, y - d, largeur + 2 * d, hauteur + 2 * d}; }
    constexpr bool operator==(const Rect&) const = default;
    QRectF qt() const { return {x, y, largeur, hauteur}; }
    static Rect de(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
};

} // namespace moteur
