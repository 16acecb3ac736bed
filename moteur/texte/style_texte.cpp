/*
 * Merges optional style fields from parent to child, fills the remaining fields with defaults, and
 * turns a font's em metrics into a line box in pixels.
 */
#include "moteur/texte/style_texte.h"

#include "moteur/texte/polices.h"

#include <cmath>

namespace moteur {

namespace {

template <typename T> void prendre(std::optional<T>& champ, const std::optional<T>& dessus) {
    // Only a set field overrides. A child that sets ombres to an empty list clears its parent's
    // shadows, while leaving it unset keeps them.
    if (dessus) champ = dessus;
}

} // namespace

StyleTexte StyleTexte::fusionner(const StyleTexte& dessus) const {
    StyleTexte s = *this;
    prendre(s.famille, dessus.famille);
    prendre(s.taille, dessus.taille);
    prendre(s.graisse, dessus.graisse);
    prendre(s.couleur, dessus.couleur);
    prendre(s.espacement, dessus.espacement);
    prendre(s.hauteur, dessus.hauteur);
    prendre(s.interligneEgal, dessus.interligneEgal);
    prendre(s.decoration, dessus.decoration);
    prendre(s.couleurDecoration, dessus.couleurDecoration);
    prendre(s.epaisseurDecoration, dessus.epaisseurDecoration);
    prendre(s.ombres, dessus.ombres);
    return s;
}

StyleResolu resoudre(const StyleTexte& style) {
    StyleResolu r;
    r.famille = Polices::resoudre(style.famille.value_or(QStringLiteral("Figtree")));
    // The size rounds to whole pixels and is at least 1: 13.5 gives 14, and 0.3 gives 1.
    r.taille = std::max(1, int(std::lround(style.taille.value_or(14))));
    r.graisse = style.graisse.value_or(400);
    r.couleur = style.couleur.value_or(QColor(0, 0, 0));
    r.espacement = style.espacement.value_or(0);
    // A zero or negative line height is dropped, leaving the font's own line height.
    if (style.hauteur && *style.hauteur > 0) r.hauteur = style.hauteur;
    r.interligneEgal = style.interligneEgal.value_or(false);
    r.decoration = style.decoration.value_or(Decoration::aucune);
    // An unset decoration colour follows the resolved text colour, not a fixed default.
    r.couleurDecoration = style.couleurDecoration.value_or(r.couleur);
    r.epaisseurDecoration = style.epaisseurDecoration.value_or(1);
    r.ombres = style.ombres.value_or(std::vector<OmbreTexte>{});
    return r;
}

BoiteLigne boiteLigne(const QString& famille, int graisse, int taille, std::optional<double> hauteur,
                      bool interligneEgal) {
    const MetriquesPolice m = Polices::metriques(famille, graisse);
    const double A = m.montee * taille;
    const double D = m.descente * taille;
    if (!hauteur) return {A, D};
    const double L = *hauteur * taille;
    if (interligneEgal) {
        const double a = std::floor(A + 0.5);
        const double d = std::floor(D + 0.5);
        // With an ascent of 0.9 em and a descent of 0.25 em at 20 px and h 1.5: A is 18, D is 5
        // and L is 30, so the ascent is 18 + floor(7 / 2) = 21 and the descent is 9.
        const double montee = a + std::floor((L - a - d) / 2);
        return {montee, L - montee};
    }
    // A face with no height puts the whole line above the baseline.
    if (A + D <= 0) return {L, 0};
    // The same example with proportional leading gives 30 × 18 / 23 ≈ 23.5 above and ≈ 6.5 below.
    return {L * A / (A + D), L * D / (A + D)};
}

} // namespace moteur
