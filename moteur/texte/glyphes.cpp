/*
 * Draws glyph runs either through QPainter itself, when the glyphs are small enough for Qt's glyph
 * cache or the transform is not affine, or as one filled path built from outlines kept in a
 * process-wide cache keyed by face, size and glyph index. Outline positions are snapped to 1/64
 * px, the same grid QPainter keeps glyph positions on.
 */
#include "moteur/texte/glyphes.h"

#include <QCache>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

namespace moteur {

namespace {

// The largest glyph, in device pixels, that Qt's raster engine takes from its glyph cache.
constexpr double tailleCacheQt = 64;

// A face is told apart by family, style name, weight, italic style and pixel size, so one glyph
// index at two sizes gets two outlines.
struct CleContour {
    QString famille, style;
    int graisse = 0;
    int italique = 0;
    double taille = 0;
    quint32 glyphe = 0;
    bool operator==(const CleContour&) const = default;
};

size_t qHash(const CleContour& c, size_t graine = 0) {
    return qHashMulti(graine, c.famille, c.style, c.graisse, c.italique, c.taille, c.glyphe);
}

// Process-wide, UI thread only; a few titles' glyphs at a few sizes.
const QPainterPath& contour(const QRawFont& police, quint32 glyphe) {
    // QCache gives each inserted path a cost of 1, so at most 2048 outlines are held and the least
    // recently used ones go first.
    static QCache<CleContour, QPainterPath> contours(2048);
    const CleContour cle{police.familyName(), police.styleName(), police.weight(), int(police.style()),
                         police.pixelSize(), glyphe};
    if (const QPainterPath* c = contours.object(cle)) return *c;
    auto* c = new QPainterPath(police.pathForGlyph(glyphe));
    contours.insert(cle, c);
    return *c;
}

// QPainter keeps glyph positions to 1/64 px.
double fixe64(double v) {
    // For example 10.3 becomes 659.2, rounds to 659, and reads back as 10.296875.
    return std::round(v * 64) / 64;
}

} // namespace

void dessinerGlyphes(QPainter& peintre, QPointF origine, const QGlyphRun& glyphes) {
    const QTransform& t = peintre.deviceTransform();
    const QRawFont police = glyphes.rawFont();
    const double taille = police.pixelSize();
    // Compares areas: taille² × |det| is the glyph's squared device size; a 40 px face at scale 2
    // gives 1600 × 4 = 6400 > 64² = 4096, so it is filled from outlines.
    if (!t.isAffine() || taille * taille * std::abs(t.determinant()) <= tailleCacheQt * tailleCacheQt) {
        peintre.drawGlyphRun(origine, glyphes);
        return;
    }
    const QList<quint32> indices = glyphes.glyphIndexes();
    const QList<QPointF> positions = glyphes.positions();
    QPainterPath chemin;
    chemin.setFillRule(Qt::WindingFill);
    // Bounded by both lists, so a run whose lists differ in length draws only the glyphs that have
    // a position.
    for (qsizetype i = 0; i < indices.size() && i < positions.size(); ++i) {
        const QPointF ici(fixe64(origine.x() + positions[i].x()), fixe64(origine.y() + positions[i].y()));
        chemin.addPath(contour(police, indices[i]).translated(ici));
    }
    // As QPainter fills them: smoothed when text is.
    const bool lisse = peintre.testRenderHint(QPainter::Antialiasing);
    // Antialiasing is switched on only for the fill when text antialiasing is on, and switched
    // back off after, leaving the painter's hints as they were.
    if (!lisse && peintre.testRenderHint(QPainter::TextAntialiasing)) peintre.setRenderHint(QPainter::Antialiasing);
    // The pen's brush fills the outlines, so a gradient or textured pen paints them as it paints
    // small glyphs.
    peintre.fillPath(chemin, peintre.pen().brush());
    if (!lisse) peintre.setRenderHint(QPainter::Antialiasing, false);
}

} // namespace moteur
