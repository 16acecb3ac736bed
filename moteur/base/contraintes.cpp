/*
 * Clamping helpers and derivations for box constraints; every derived constraint comes from
 * clamping or subtracting the current bounds.
 */
#include "moteur/base/contraintes.h"

#include "moteur/base/marges.h"

#include <algorithm>
#include <sstream>

namespace moteur {

Contraintes Contraintes::serreesPour(const double* largeur, const double* hauteur) {
    Contraintes c;
    if (largeur) c.minLargeur = c.maxLargeur = *largeur;
    if (hauteur) c.minHauteur = c.maxHauteur = *hauteur;
    return c;
}

double Contraintes::contraindreLargeur(double l) const {
    // The upper bound is raised to the minimum so std::clamp never gets lo > hi. Example: min 100,
    // max 50, l = 80 gives clamp(80, 100, 100) = 100.
    return std::clamp(l, minLargeur, std::max(minLargeur, maxLargeur));
}
double Contraintes::contraindreHauteur(double h) const {
    return std::clamp(h, minHauteur, std::max(minHauteur, maxHauteur));
}
Taille Contraintes::contraindre(Taille t) const {
    return {contraindreLargeur(t.largeur), contraindreHauteur(t.hauteur)};
}

Taille Contraintes::plusGrande() const {
    // An unbounded dimension falls back to its minimum, so the size stays finite.
    return {largeurBornee() ? maxLargeur : minLargeur, hauteurBornee() ? maxHauteur : minHauteur};
}

Contraintes Contraintes::resserrer(const double* largeur, const double* hauteur) const {
    Contraintes c = *this;
    // The requested size is first brought inside these constraints. Example: 0..50 with *largeur =
    // 80 gives 50..50.
    if (largeur) c.minLargeur = c.maxLargeur = contraindreLargeur(*largeur);
    if (hauteur) c.minHauteur = c.maxHauteur = contraindreHauteur(*hauteur);
    return c;
}

Contraintes Contraintes::imposer(const Contraintes& a) const {
    // Each bound is clamped separately. Example: 10..200 inside 50..100 gives 50..100.
    return {std::clamp(minLargeur, a.minLargeur, a.maxLargeur),
            std::clamp(maxLargeur, a.minLargeur, a.maxLargeur),
            std::clamp(minHauteur, a.minHauteur, a.maxHauteur),
            std::clamp(maxHauteur, a.minHauteur, a.maxHauteur)};
}

Contraintes Contraintes::reduites(const Marges& m) const {
    const double h = m.horizontal(), v = m.vertical();
    const double minL = std::max(0.0, minLargeur - h), minH = std::max(0.0, minHauteur - v);
    // Margins are subtracted and floored so the minimum stays ≥ 0 and max ≥ min. Example: width
    // 10..30 with horizontal margins 20 gives 0..10.
    return {minL, std::max(minL, maxLargeur - h), minH, std::max(minH, maxHauteur - v)};
}

bool Contraintes::valides() const {
    return minLargeur >= 0 && minHauteur >= 0 && minLargeur <= maxLargeur && minHauteur <= maxHauteur &&
           minLargeur < infini && minHauteur < infini;
}

std::string Contraintes::texte() const {
    std::ostringstream s;
    s << "Contraintes(" << minLargeur << "<=l<=" << maxLargeur << ", " << minHauteur << "<=h<=" << maxHauteur
      << ")";
    return s.str();
}

} // namespace moteur
