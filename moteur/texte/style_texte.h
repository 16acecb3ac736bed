// The style of a run of text, every field optional: a child span inherits each field its parent
// sets and it leaves unset (`fusionner`). `StyleTexte::resoudre` fills the rest with the defaults.
#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace moteur {

// Lines drawn with the text; a combination of flags.
enum class Decoration : unsigned { aucune = 0, soulignee = 1, barree = 2 };
constexpr Decoration operator|(Decoration a, Decoration b) {
    return Decoration(unsigned(a) | unsigned(b));
}
constexpr bool contient(Decoration tout, Decoration une) {
    return (unsigned(tout) & unsigned(une)) != 0;
}

// A shadow of the glyphs. `flou` is the blur value of the design tokens: the Gaussian deviation is
// 0.57735 × flou + 0.5 pixels; 0 draws a hard shadow.
struct OmbreTexte {
    QColor couleur;
    QPointF decalage;
    double flou = 0;
    bool operator==(const OmbreTexte&) const = default;
};

struct StyleTexte {
    std::optional<QString> famille; // "Figtree", "BowlbyOne"… (see Polices::resoudre)
    std::optional<double> taille;   // font size in logical pixels (drawn at whole pixels)
    std::optional<int> graisse;     // 400, 600, 800…
    std::optional<QColor> couleur;
    std::optional<double> espacement;   // letter spacing in pixels, added after every character
    std::optional<double> hauteur;      // line height as a factor of the size
    std::optional<bool> interligneEgal; // leading split evenly above and below (else in proportion)
    std::optional<Decoration> decoration;
    std::optional<QColor> couleurDecoration;   // default: the text colour
    std::optional<double> epaisseurDecoration; // factor of the font's own line thickness, default 1
    std::optional<std::vector<OmbreTexte>> ombres;

    // This style with every field that `dessus` sets taken from `dessus`.
    StyleTexte fusionner(const StyleTexte& dessus) const;

    bool operator==(const StyleTexte&) const = default;
};

// A style with every field decided.
struct StyleResolu {
    QString famille; // registered family name
    int taille = 14; // whole pixels
    int graisse = 400;
    QColor couleur;
    double espacement = 0;
    std::optional<double> hauteur;
    bool interligneEgal = false;
    Decoration decoration = Decoration::aucune;
    QColor couleurDecoration;
    double epaisseurDecoration = 1;
    std::vector<OmbreTexte> ombres;

    bool operator==(const StyleResolu&) const = default;
};

// Defaults for unset fields: "Figtree", 14 px, weight 400, opaque black, no spacing, the font's own
// line height, proportional leading, no decoration, no shadow.
StyleResolu resoudre(const StyleTexte& style);

// The minimum line box of a paragraph (a strut): every line is at least as tall, above and below
// its baseline, as a run of this font, size and line height; with `forcer`, exactly as tall.
struct Strut {
    std::optional<QString> famille;
    std::optional<double> taille;
    std::optional<double> hauteur;
    std::optional<int> graisse;
    bool interligneEgal = false;
    bool forcer = false;

    bool operator==(const Strut&) const = default;
};

// Ascent and descent of one line box, in pixels.
struct BoiteLigne {
    double montee = 0;
    double descente = 0;
};

// The line box of a run of this font and line height:
// - without a line height factor: the font's ascent A and descent D (A + D high);
// - with a factor h and even leading (the browser model): L = h × size, a = round(A), d = round(D),
//   ascent a + floor((L − a − d) / 2), descent L minus that ascent; so Figtree at 16 px with h = 1.5
//   has its baseline 17 px below the top of its 24 px line;
// - with a factor and proportional leading: L split in the ratio A : D.
BoiteLigne boiteLigne(const QString& famille, int graisse, int taille, std::optional<double> hauteur,
                      bool interligneEgal);

} // namespace moteur
