/*
 * Turns a text size and options into the engine's text style, and converts two web measurements to
 * this engine's values: a CSS blur radius to a shadow blur, and a font's ascent and descent to
 * where a browser puts the first baseline.
 */
#include "theme/jetons.h"

#include <algorithm>
#include <cmath>

QColor Couleurs::indication(const QColor& couleur) {
    QColor c = couleur;
    c.setAlpha(128);
    return c;
}

namespace jetons {

moteur::StyleTexte texteEn(Taille taille, QColor couleur, int graisse) {
    return texte(taille, {.couleur = couleur, .graisse = graisse});
}

moteur::StyleTexte texte(Taille taille, const OptionsTexte& options) {
    moteur::StyleTexte style;
    style.famille = options.titre ? QStringLiteral("BowlbyOne") : QStringLiteral("Figtree");
    style.taille = taille.taille;
    style.graisse = options.titre ? 400 : options.graisse;
    style.couleur = options.couleur.value_or(Couleurs::encre);
    style.espacement = options.espacement;
    // The line height becomes a factor of the size: t16 gives 24 / 16 = 1.5, and an interligne of
    // 20 on t16 gives 1.25.
    style.hauteur = options.interligne.value_or(taille.hauteur) / taille.taille;
    style.interligneEgal = true;
    return style;
}

double flouCss(double r) {
    // Radii of 1 or less give 0; r = 10 gives (5 − 0.5) / 0.57735 ≈ 7.79.
    return std::max(0.0, (r / 2 - 0.5) / 0.57735);
}

std::optional<double> baseChrome(const moteur::StyleTexte& style) {
    // Ascent and descent in em, as a browser reads them from the font files.
    struct Metriques {
        double montee;
        double descente;
    };
    std::optional<Metriques> m;
    if (style.famille == QStringLiteral("Figtree")) m = Metriques{0.95, 0.25};
    else if (style.famille == QStringLiteral("BowlbyOne") || style.famille == QStringLiteral("Bowlby One"))
        m = Metriques{1.111328125, 0.455078125};
    if (!m || !style.taille) return std::nullopt;
    const double s = *style.taille;
    const double lh = style.hauteur.value_or(1.2) * s;
    const double a = std::floor(m->montee * s + 0.5);
    const double d = std::floor(m->descente * s + 0.5);
    // Figtree at 16 px with a factor of 1.5: the box is 24, the ascent rounds 15.2 to 15 and the
    // descent stays 4, half the leading is floor(2.5) = 2, so the baseline is 17.
    return a + std::floor((lh - a - d) / 2);
}

} // namespace jetons
