// Design tokens of the staff screens: colours, text sizes, the text-style factory, and two
// conversions that make the screens match their web design (CSS blur, browser baseline).
#pragma once

#include "moteur/texte/style_texte.h"

#include <QColor>
#include <optional>

namespace Couleurs {
inline const QColor encre = QColor::fromRgba(0xFF10204F);      // default text, dark backgrounds
inline const QColor primaire = QColor::fromRgba(0xFF1F4FD1);   // primary blue
inline const QColor fond = QColor::fromRgba(0xFFF3F5FB);       // page background
inline const QColor attenue = QColor::fromRgba(0xFF4A5578);    // muted text
inline const QColor jaune = QColor::fromRgba(0xFFFFD23F);      // accent yellow
inline const QColor rouge = QColor::fromRgba(0xFFE63B2E);
inline const QColor rougeFonce = QColor::fromRgba(0xFFA3241A); // error text
inline const QColor fondErreur = QColor::fromRgba(0xFFFDE4E1);
inline const QColor bordure = QColor::fromRgba(0xFFE1E7F5);    // light border
inline const QColor blanc = QColor::fromRgba(0xFFFFFFFF);

// The colour at half opacity: hint text of input fields.
QColor indication(const QColor& couleur);
} // namespace Couleurs

// The owner space's palette (its kit draws with these opaque colours only).
namespace CouleursPatron {
inline const QColor encre = QColor::fromRgba(0xFF10204F);      // text, titles, 2-px outlines
inline const QColor bleu = QColor::fromRgba(0xFF1F4FD1);       // links, selection, focus, switch on
inline const QColor attenue = QColor::fromRgba(0xFF4A5578);    // subtitles, labels, help texts
inline const QColor ligne = QColor::fromRgba(0xFFE1E7F5);      // field borders, empty states, switch off
inline const QColor toile = QColor::fromRgba(0xFFF3F5FB);      // sheets, list separators
inline const QColor blanc = QColor::fromRgba(0xFFFFFFFF);      // cards, fields, round buttons
inline const QColor jaune = QColor::fromRgba(0xFFFFD23F);      // the yellow link, the brand name
inline const QColor rouge = QColor::fromRgba(0xFFE63B2E);      // error borders, alert tone
inline const QColor rougeFonce = QColor::fromRgba(0xFFA3241A); // error and alert text
// Tones of badges and alert boxes: background, then text where it is not one of the above.
inline const QColor fondVert = QColor::fromRgba(0xFFE3F4EA);
inline const QColor texteVert = QColor::fromRgba(0xFF16643A);
inline const QColor fondAlerte = QColor::fromRgba(0xFFFDE4E1);
inline const QColor fondAttente = QColor::fromRgba(0xFFFFF1C2);
inline const QColor texteAttente = QColor::fromRgba(0xFF7A5600);
inline const QColor fondBleu = QColor::fromRgba(0xFFE4EBFD);
} // namespace CouleursPatron

namespace jetons {

// A text size: font size and line height, in logical pixels.
struct Taille {
    double taille;
    double hauteur;
    bool operator==(const Taille&) const = default;
};

// The owner space's text sizes: a size alone gets a line height of 1.5 × the size.
constexpr Taille t(double taille) {
    return {taille, taille * 1.5};
}
constexpr Taille t(double taille, double hauteur) {
    return {taille, hauteur};
}
// The owner space's one breakpoint: a logical width of 768 or more is wide.
inline constexpr double seuilLarge = 768;
constexpr bool estLarge(double largeur) {
    return largeur >= seuilLarge;
}

inline constexpr Taille t12{12, 16}, t14{14, 20}, t16{16, 24}, t18{18, 28}, t20{20, 28}, t24{24, 32},
    t30{30, 36}, t36{36, 40};
// The text of the owner pages' buttons.
inline constexpr Taille tBouton{15, 22.5};

struct OptionsTexte {
    std::optional<QColor> couleur;   // ink by default
    double espacement = 0;           // letter spacing
    int graisse = 400;               // always 400 for titles
    std::optional<double> interligne; // a line height that replaces the size's own
    bool titre = false;              // the display face (BowlbyOne) instead of Figtree
};

// The style of every text of the staff screens: line height as a factor of the size, leading
// split evenly above and below the glyphs.
moteur::StyleTexte texte(Taille taille, const OptionsTexte& options = {});
// The same in `couleur` and `graisse`, the pages' most common case.
moteur::StyleTexte texteEn(Taille taille, QColor couleur, int graisse = 400);

// The blur value of a shadow that gives the same blur as a CSS blur radius `r`.
double flouCss(double r);

// Where a desktop browser puts the baseline of the first line, in whole logical pixels from the
// top of the line box, for Figtree and BowlbyOne; none for another font or a style without size.
std::optional<double> baseChrome(const moteur::StyleTexte& style);

} // namespace jetons
