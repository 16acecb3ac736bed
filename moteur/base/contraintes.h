// Box constraints: the minimum and maximum width and height a parent allows its child.
#pragma once

#include "moteur/base/geometrie.h"

#include <string>

namespace moteur {

struct Marges;

struct Contraintes {
    double minLargeur = 0, maxLargeur = infini, minHauteur = 0, maxHauteur = infini;

    static constexpr Contraintes serrees(Taille t) { return {t.largeur, t.largeur, t.hauteur, t.hauteur}; }
    static constexpr Contraintes lache(Taille t) { return {0, t.largeur, 0, t.hauteur}; }
    static constexpr Contraintes illimitees() { return {}; }
    // Tight in the given dimensions only; the other stays 0..unbounded.
    static Contraintes serreesPour(const double* largeur, const double* hauteur);

    constexpr bool serreeEnLargeur() const { return minLargeur >= maxLargeur; }
    constexpr bool serreeEnHauteur() const { return minHauteur >= maxHauteur; }
    constexpr bool serree() const { return serreeEnLargeur() && serreeEnHauteur(); }
    constexpr bool largeurBornee() const { return maxLargeur < infini; }
    constexpr bool hauteurBornee() const { return maxHauteur < infini; }

    double contraindreLargeur(double l) const;
    double contraindreHauteur(double h) const;
    Taille contraindre(Taille t) const;
    Taille plusPetite() const { return {minLargeur, minHauteur}; }
    Taille plusGrande() const; // each dimension at its maximum (the minimum when unbounded)
    Contraintes lachees() const { return {0, maxLargeur, 0, maxHauteur}; }
    // Each given dimension is clamped into these constraints and made tight.
    Contraintes resserrer(const double* largeur, const double* hauteur) const;
    // These constraints clamped into `autres` (the result always satisfies `autres`).
    Contraintes imposer(const Contraintes& autres) const;
    Contraintes reduites(const Marges& m) const;
    bool valides() const;

    constexpr bool operator==(const Contraintes&) const = default;
    std::string texte() const;
};

} // namespace moteur
