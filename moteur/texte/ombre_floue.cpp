/*
 * Paints text shadows: a shadow without blur is drawn as the glyphs in the shadow's colour, and a
 * blurred one by drawing the glyphs into an offscreen premultiplied image at the device scale,
 * blurring it with a separable Gaussian and drawing the image back over the same logical area.
 * margeOmbre gives the padding the image gets around the glyphs' bounds, which is also how far the
 * blur reaches, so callers can size their paint overflow with it.
 */
#include "moteur/texte/ombre_floue.h"

#include "moteur/texte/glyphes.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace moteur {

namespace {

// The Gaussian's deviation for a shadow's blur, in logical pixels.
double sigmaOmbre(const OmbreTexte& ombre) {
    // For example a blur of 3 gives a deviation of about 2.23 logical pixels.
    return 0.57735 * ombre.flou + 0.5;
}

std::vector<float> noyau(double sigma) {
    // The kernel spans ±3σ with a radius of at least 1; σ = 2.23 gives radius 7 and 15 taps,
    // normalised to sum to 1 so the blur keeps the total alpha.
    const int rayon = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> n(2 * rayon + 1);
    double somme = 0;
    for (int i = -rayon; i <= rayon; ++i) {
        n[i + rayon] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        somme += n[i + rayon];
    }
    for (float& v : n)
        v = float(v / somme);
    return n;
}

// Separable Gaussian blur of a premultiplied image, edges treated as transparent.
void flouter(QImage& image, double sigma) {
    const std::vector<float> n = noyau(sigma);
    const int rayon = int(n.size() / 2);
    const int w = image.width();
    const int h = image.height();
    // The horizontal pass goes into a float buffer so values are rounded only once, after the
    // vertical pass.
    std::vector<float> tampon(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const uchar* ligne = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -rayon; k <= rayon; ++k) {
                const int xx = x + k;
                // Samples past the edge are skipped, which counts them as transparent and fades
                // the shadow toward the image border.
                if (xx < 0 || xx >= w) continue;
                for (int c = 0; c < 4; ++c)
                    acc[c] += n[k + rayon] * ligne[xx * 4 + c];
            }
            for (int c = 0; c < 4; ++c)
                tampon[(size_t(y) * w + x) * 4 + c] = acc[c];
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar* ligne = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = -rayon; k <= rayon; ++k) {
                const int yy = y + k;
                if (yy < 0 || yy >= h) continue;
                for (int c = 0; c < 4; ++c)
                    acc[c] += n[k + rayon] * tampon[(size_t(yy) * w + x) * 4 + c];
            }
            for (int c = 0; c < 4; ++c)
                ligne[x * 4 + c] = uchar(std::clamp(std::lround(acc[c]), 0L, 255L));
        }
    }
}

} // namespace

double margeOmbre(const OmbreTexte& ombre) {
    // A blur of 3 gives ceil(3 × 2.23) + 1 = 8 logical pixels.
    return ombre.flou <= 0 ? 0 : std::ceil(3 * sigmaOmbre(ombre)) + 1;
}

void peindreOmbre(QPainter& peintre, QPointF origine, const QList<QGlyphRun>& glyphes,
                  const OmbreTexte& ombre) {
    // A fully transparent colour paints nothing at all.
    if (glyphes.isEmpty() || ombre.couleur.alpha() == 0) return;
    if (ombre.flou <= 0) {
        peintre.save();
        peintre.setPen(ombre.couleur);
        for (const QGlyphRun& g : glyphes)
            dessinerGlyphes(peintre, origine, g);
        peintre.restore();
        return;
    }
    QRectF zone;
    for (const QGlyphRun& g : glyphes)
        zone |= g.boundingRect();
    if (zone.isEmpty()) return;
    const QTransform t = peintre.deviceTransform();
    // The linear device scale is the square root of |det|; the 1e-3 floor keeps the divisions
    // below away from zero.
    const double echelle = std::max(1e-3, std::sqrt(std::abs(t.determinant())));
    const double sigma = sigmaOmbre(ombre);
    const double marge = margeOmbre(ombre);
    zone.adjust(-marge, -marge, marge, marge);
    const QSize taille(int(std::ceil(zone.width() * echelle)), int(std::ceil(zone.height() * echelle)));
    // An image above 64 Mi pixels is not made, and the shadow is then not painted.
    if (taille.isEmpty() || qint64(taille.width()) * taille.height() > 64LL * 1024 * 1024) return;
    QImage image(taille, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(echelle, echelle);
        // Glyphs are drawn at origin 0, so the zone is in glyph-relative coordinates; the
        // translation puts its top-left corner at the image's origin.
        p.translate(-zone.topLeft());
        p.setPen(ombre.couleur);
        for (const QGlyphRun& g : glyphes)
            dessinerGlyphes(p, QPointF(0, 0), g);
    }
    // The deviation is scaled to device pixels, as the image holds them.
    flouter(image, sigma * echelle);
    // The image goes back into a logical rectangle whose size is the pixel size divided by the
    // scale, so the rounding up of the pixel size is undone.
    peintre.drawImage(
        QRectF(origine + zone.topLeft(), QSizeF(taille.width() / echelle, taille.height() / echelle)), image);
}

} // namespace moteur
