// What a paragraph keeps between its layout, its hit tests and its paint, and the lines it may share
// with other paragraphs of the same text. Private to the text layer's paragraph sources.
#pragma once

#include "moteur/texte/formats_texte.h"
#include "moteur/texte/paragraphe.h"
#include "moteur/texte/polices.h"

#include <QCache>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <memory>
#include <optional>
#include <vector>

namespace moteur {

namespace paragraphe_interne {

constexpr QChar points(0x2026); // the ellipsis
// The width given to Qt for a line that never wraps.
constexpr double sansLimite = 1e6;

// Glyphs of one colour, positioned for the layout they were taken from, and the box their outlines
// fill.
struct Trace {
    QGlyphRun glyphes;
    QColor couleur;
    QRectF bornes;
};

// One line of a shared layout, as the layout placed it: its text and its measures.
struct LigneGelee {
    int debut = 0;
    int fin = 0;
    double largeur = 0; // width of its text, trailing spaces left out
    double montee = 0;  // the QTextLine's ascent: its glyphs' baseline
};

// A short text shaped once, its lines placed at x = 0 from the top, shared by every paragraph of the
// same text, runs and direction: screens repeat their labels (prices, table names, product names
// wrapped in a tile), and a paragraph that finds its text here needs no QTextLayout to be laid out or
// painted. A text on one line is kept under its text alone and serves every width at least
// `coupureSure`; a text broken into lines (or cut at its last allowed line) is kept under its text
// and the exact width, line count and overflow it was laid out for.
struct LigneFigee {
    double coupureSure = 0; // one line: the narrowest width to break at known to leave it whole
    bool douce = false;     // some line was broken by the width
    bool reste = false;     // text was left past the last allowed line
    std::vector<LigneGelee> lignes;
    // Per line, taken at the first paint of any of its paragraphs.
    std::optional<std::vector<std::vector<Trace>>> traces;
};

// Only short texts without hard line breaks, written left to right, are shared.
constexpr int longueurFigeeMax = 64;

bool figeable(const QString& t, const OptionsParagraphe& o);
// The text, then each run's range and what shapes and colours it, as raw code units.
QString cleFigee(const QString& t, const std::vector<RunResolu>& runs);
// The key of a text broken at one width: what else decides its lines.
QString cleLignes(const QString& cleTexte, double coupure, int max, bool ellipse);
// Process-wide, least recently used first out; UI thread only.
QCache<QString, std::shared_ptr<LigneFigee>>& lignesFigees();

// QTextLine::setPosition keeps 1/64 px, dropping the rest toward zero (a rest within a hair of the
// next step is taken as that step).
double fixe(double v);

struct Pose {
    int lignes = 0;
    bool douce = false;
    bool reste = false;
};

// Creates at most `max` lines of `largeurCoupure`, in the layout's own wrap mode, then leaves the
// layout in no-wrap mode: the lines stay, and carets past the width are measured, not stopped.
Pose poser(QTextLayout& l, double largeurCoupure, int max);
// End of a line without its line separator.
int finSansSeparateur(const QTextLine& ligne, const QString& t);
// End of a line without its hanging spaces.
int finVisible(const QTextLine& ligne, const QString& t);
// Width of a line's text without its hanging spaces. Valid once `poser` has put the layout in
// no-wrap mode, where Qt's carets are no longer stopped at the line's width.
double largeurVisible(const QTextLine& ligne, const QString& t);
// Lines that depend on the text and the width alone (see the definition).
Pose poserSelonAvances(QTextLayout& l, double largeurCoupure, int max);
double plusLargeLigne(QTextLayout& l, double largeurCoupure);

} // namespace paragraphe_interne

struct Paragraphe::Donnees {
    QString texteQt;             // plain text, "\n" turned into U+2028 (same offsets)
    std::vector<RunResolu> runs; // runs of the whole text
    RunResolu racine;            // style of the root span: metrics of an empty text
    std::optional<BoiteLigne> strut;
    bool strutForce = false;

    // The last layout.
    double largeurMax = -1;
    double largeurMin = -1;
    QString texteAffiche; // texteQt, or its start followed by an ellipsis
    int coupure = -1;     // where the ellipsis starts, -1 without one
    std::vector<RunResolu> runsAffiches;
    std::unique_ptr<QTextLayout> mise;
    std::vector<MetriqueLigne> lignes;
    // The glyphs of the last layout with their colours, taken once at the first paint: drawing them
    // again costs far less than QTextLayout::draw, which rebuilds them on every call.
    mutable std::optional<std::vector<paragraphe_interne::Trace>> traces;
    // Where the last layout paints (see Paragraphe::encre), once asked.
    mutable std::optional<QRectF> encre;
    // A text that may be shared (see LigneFigee), its key, its shared line once known, and the
    // shared layout the last layout is, if any (then `mise` is only built when something asks).
    bool figeable = false;
    QString cle;
    std::shared_ptr<paragraphe_interne::LigneFigee> figee;
    std::shared_ptr<paragraphe_interne::LigneFigee> partagee;
    bool figeeActive = false;
    std::vector<QPointF> decalagesFiges; // where each shared line's (0, 0) lies in the paragraph
    // What the last layout was asked for, to build `mise` later.
    double coupureDemandee = 0;
    int maxDemande = 0;
    QTextOption optionDemandee;
    double largeur = 0;
    double hauteur = 0;
    double plusLongue = 0;
    bool coupureDouce = false; // some line was broken by the width
    bool reste = false;        // text was left past the last allowed line
    bool depasse = false;
    bool deborde = false;

    mutable std::optional<double> intrinsequeMin;
    mutable std::optional<double> intrinsequeMax;

    QTextOption optionTexte(const OptionsParagraphe& o, bool retour) const {
        QTextOption t;
        t.setWrapMode(retour ? QTextOption::WordWrap : QTextOption::NoWrap);
        t.setUseDesignMetrics(true);
        t.setTextDirection(o.direction == DirectionTexte::droiteGauche ? Qt::RightToLeft : Qt::LeftToRight);
        // Qt justifies only under a plain AlignJustify, and then places the last line of a
        // right-to-left paragraph itself: such a paragraph is aligned to its start instead.
        const bool justifie =
            o.alignement == AlignementTexte::justifie && o.direction == DirectionTexte::gaucheDroite;
        t.setAlignment(justifie ? Qt::AlignJustify : Qt::AlignLeft | Qt::AlignAbsolute);
        return t;
    }

    // The last layout's QTextLayout, built now if the layout took a shared line.
    QTextLayout& disposee();

    std::unique_ptr<QTextLayout> nouvelle(const QString& texte, const std::vector<RunResolu>& rs,
                                          const QTextOption& option) const {
        const StyleResolu& s = rs.empty() ? racine.style : rs.front().style;
        auto l = std::make_unique<QTextLayout>(texte, Polices::police(s.famille, s.graisse, s.taille));
        l->setCacheEnabled(true);
        l->setTextOption(option);
        // Formats cost their collection and a font resolution per item: set only where they change
        // the font (colours are painted from the runs, never by the layout).
        if (!sansFormats(texte, rs)) l->setFormats(formatsPour(texte, rs));
        return l;
    }
};

} // namespace moteur
