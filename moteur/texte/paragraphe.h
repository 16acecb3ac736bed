// A paragraph of rich text laid out with QTextLayout at a given width and painted at a given origin:
// line breaking (never at U+00A0 or U+202F), line heights with even leading, strut, letter
// spacing, alignment, maximum lines with ellipsis or clip, and the measures and positions that
// layouts, selections, carets and hit tests need. Offsets are UTF-16 indices into the plain text.
#pragma once

#include "moteur/texte/span_texte.h"
#include "moteur/texte/style_texte.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace moteur {

enum class AlignementTexte { gauche, droite, centre, justifie, debut, fin };
enum class DirectionTexte { gaucheDroite, droiteGauche };
// What becomes of text past the last allowed line or wider than the paragraph.
enum class Debordement { coupe, ellipse };

struct OptionsParagraphe {
    AlignementTexte alignement = AlignementTexte::debut;
    DirectionTexte direction = DirectionTexte::gaucheDroite;
    std::optional<int> lignesMax;
    Debordement debordement = Debordement::coupe;
    bool retourLigne = true; // soft wrap; off: lines break only at "\n"
    std::optional<Strut> strut;

    bool operator==(const OptionsParagraphe&) const = default;
};

// Which side of a line break a position belongs to when its offset is both the end of one line and
// the start of the next: `amont` is the end of the earlier line.
enum class Affinite { amont, aval };

struct PositionTexte {
    int decalage = 0;
    Affinite affinite = Affinite::aval;
    bool operator==(const PositionTexte&) const = default;
};

struct PlageTexte {
    int debut = 0;
    int fin = 0;
    bool operator==(const PlageTexte&) const = default;
};

// Metrics of one laid-out line, in the paragraph's coordinates (top left at (0, 0)).
struct MetriqueLigne {
    int numero = 0;
    int debut = 0;          // offset of its first character
    int fin = 0;            // offset past its last character, line break included
    bool finDure = false;   // ends at "\n" or at the end of the text
    double montee = 0;      // from the top of the line box to the baseline
    double descente = 0;    // from the baseline to the bottom of the line box
    double haut = 0;        // top of the line box
    double ligneDeBase = 0; // haut + montee
    double hauteur = 0;     // montee + descente
    double gauche = 0;      // left edge of its text, alignment applied
    double largeur = 0;     // width of its text, trailing spaces left out
};

// Lines break at the opportunities of Unicode line breaking and never inside an unbreakable piece:
// a piece wider than the paragraph overflows it (and is clipped or ellipsized). The width is
// clamp(max intrinsic width, largeurMin, largeurMax), or largeurMax once a line had to wrap; lines
// are aligned in it. A moved-from paragraph may only be assigned to or destroyed. UI thread only.
class Paragraphe {
public:
    // `base` is the style under the root span's own (the ambient default text style).
    explicit Paragraphe(SpanTexte texte, OptionsParagraphe options = {}, StyleTexte base = {});
    ~Paragraphe();
    Paragraphe(Paragraphe&&) noexcept;
    Paragraphe& operator=(Paragraphe&&) noexcept;

    const SpanTexte& texte() const { return m_texte; }
    const OptionsParagraphe& options() const { return m_options; }
    const QString& textePlat() const { return m_plat; }

    // Breaks the lines to fit `largeurMax` (infinite: no soft wrap) and sizes the paragraph to its
    // text held between the two widths. Asking again for the same widths costs nothing.
    void mettreEnPage(double largeurMax, double largeurMin = 0);
    bool misEnPage() const { return m_misEnPage; }
    // Number of real layouts done (a repeated request does not count): lets callers prove caching.
    int nombreMisesEnPage() const { return m_nombreMisesEnPage; }

    // Measures of the last layout. The width is clamp(max intrinsic width, largeurMin, largeurMax),
    // or largeurMax once lines wrapped; the height is the sum of the line heights.
    double largeur() const;
    double hauteur() const;
    QSizeF taille() const { return {largeur(), hauteur()}; }
    double ligneLaPlusLongue() const; // widest line, trailing spaces left out
    // Distance from the paragraph's top to the first (last) line's alphabetic baseline: the line's
    // top plus its ascent, the largest of its runs' and the strut's (see boiteLigne): Figtree 16/24
    // with even leading gives 17, as a browser does.
    double premiereLigneDeBase() const;
    double derniereLigneDeBase() const;
    int nombreLignes() const;
    const std::vector<MetriqueLigne>& lignes() const;
    bool aDepasseLignesMax() const; // text was dropped or ellipsized past the last allowed line
    bool deborde() const;           // some text lies outside the paragraph's box
    // Offset of the plain text from which an ellipsis replaces the rest; none without one.
    std::optional<int> coupureEllipse() const;

    // Independent of any layout (cached): the widest unbreakable piece of text, and the width of the
    // text with lines broken only at "\n".
    double largeurIntrinsequeMin() const;
    double largeurIntrinsequeMax() const;

    // One box per line for the characters in [debut, fin), each as tall as its line.
    std::vector<QRectF> boitesSelection(int debut, int fin) const;
    // The caret before the character at the position: zero wide, as tall as its line.
    QRectF curseur(PositionTexte position) const;
    // The position nearest to a point (hit test).
    PositionTexte positionPour(QPointF point) const;
    // The word (or run of spaces) that holds the character at `decalage`.
    PlageTexte limitesMot(int decalage) const;

    // Paints the last layout with its top left corner at `origine`: shadows, underline, glyphs,
    // strike-through, ellipsis; clipped to the paragraph's box when it overflows with `coupe`.
    void peindre(QPainter& peintre, QPointF origine) const;
    // What `peindre` covers, in the paragraph's coordinates: its glyphs' outlines and their shadows,
    // widened by a pixel for antialiasing. It may reach past the box: a display face's accents rise
    // above a tight line, a shadow falls outside. Kept until the next layout.
    QRectF encre() const;

    // Empties the lines shared between paragraphs of the same text (the next layouts shape afresh).
    static void oublierLignesPartagees();

private:
    void mesurerIntrinseques() const;
    // Takes the glyphs of the last layout once (in the shared line when it has one).
    void tracer() const;

    struct Donnees;
    SpanTexte m_texte;
    OptionsParagraphe m_options;
    StyleTexte m_base;
    QString m_plat;
    std::unique_ptr<Donnees> d;
    bool m_misEnPage = false;
    int m_nombreMisesEnPage = 0;
};

} // namespace moteur
