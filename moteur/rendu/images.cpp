/*
 * Fits pictures into render boxes. placerImage centres a picture of a given natural size in a box,
 * either contained, covering or stretched. tailleVoulue turns an optional requested width and
 * height, plus the natural size, into a layout size. RenduSvg keeps a QSvgRenderer that is rebuilt
 * when the document bytes change, and RenduImage keeps a QImage. Each setter marks layout when the
 * size may change, and paint otherwise.
 */
#include "moteur/rendu/images.h"

#include "moteur/rendu/contexte_peinture.h"

#include <QFile>
#include <QSvgRenderer>

namespace moteur {

// Example: n is 100x50 and b is 200x200 at the origin, so sx is 2 and sy is 4. contenir takes s =
// 2, giving 200x100 at y = 50; couvrir takes s = 4, giving 400x200 at x = -100. An empty size or
// remplir returns b unchanged.
Rect placerImage(Ajustement a, Taille n, const Rect& b) {
    if (n.vide() || b.vide() || a == Ajustement::remplir) return b;
    const double sx = b.largeur / n.largeur, sy = b.hauteur / n.hauteur;
    const double s = a == Ajustement::contenir ? std::min(sx, sy) : std::max(sx, sy);
    const Taille t{n.largeur * s, n.hauteur * s};
    return Rect::de({b.x + (b.largeur - t.largeur) / 2, b.y + (b.hauteur - t.hauteur) / 2}, t);
}

namespace {
// Both dimensions given means the exact size, constrained. With no natural size, a missing
// dimension counts as 0. Otherwise one given dimension derives the other from the aspect ratio,
// e.g. 100x50 natural with l = 40 gives 40x20.
Taille tailleVoulue(const Contraintes& c, Taille naturelle, std::optional<double> l,
                    std::optional<double> h) {
    if (l && h) return c.contraindre({*l, *h});
    if (naturelle.vide()) return c.contraindre({l.value_or(0), h.value_or(0)});
    const double ratio = naturelle.largeur / naturelle.hauteur;
    if (l) return c.contraindre({*l, *l / ratio});
    if (h) return c.contraindre({*h * ratio, *h});
    // Natural size, scaled down to fit the constraints with its aspect ratio.
    Taille t = naturelle;
    // Example: natural 400x100 with maxLargeur 200 becomes 200x50; the height check then runs on
    // the shrunk size.
    if (t.largeur > c.maxLargeur) t = {c.maxLargeur, c.maxLargeur / ratio};
    if (t.hauteur > c.maxHauteur) t = {c.maxHauteur * ratio, c.maxHauteur};
    return c.contraindre(t);
}
} // namespace

RenduSvg::RenduSvg() = default;
RenduSvg::~RenduSvg() = default;

void RenduSvg::definirDocument(const QByteArray& svg) {
    // The renderer is only rebuilt for new bytes, or on the first call when none exists yet.
    if (svg == m_document && m_rendu) return;
    m_document = svg;
    m_rendu = std::make_unique<QSvgRenderer>();
    // Bytes starting with '<' load as markup; any other bytes go to the QString overload, which
    // loads a file of that name.
    if (svg.trimmed().startsWith('<'))
        m_rendu->load(svg);
    else
        m_rendu->load(QString::fromUtf8(svg));
    marquerMiseEnPage();
    marquerPeinture();
}

void RenduSvg::definirTaillesVoulues(std::optional<double> l, std::optional<double> h) {
    // Both changer calls always run: computing a first keeps the short-circuit from skipping the
    // height update.
    const bool a = changer(m_largeur, l);
    if (changer(m_hauteur, h) || a) marquerMiseEnPage();
}

bool RenduSvg::valide() const {
    return m_rendu && m_rendu->isValid();
}

Taille RenduSvg::naturelle() const {
    if (!valide()) return {};
    const QRectF v = m_rendu->viewBoxF();
    // A non-empty viewBox wins over the renderer's default size.
    if (!v.isEmpty()) return {v.width(), v.height()};
    const QSize s = m_rendu->defaultSize();
    return {double(s.width()), double(s.height())};
}

Taille RenduSvg::calculerTailleSeche(const Contraintes& c) {
    return tailleVoulue(c, naturelle(), m_largeur, m_hauteur);
}
double RenduSvg::calculerLargeurMax(double h) {
    // Intrinsic answers reuse tailleVoulue, so the min variants in the header give the same value.
    return tailleVoulue({0, infini, 0, h}, naturelle(), m_largeur, m_hauteur).largeur;
}
double RenduSvg::calculerHauteurMax(double l) {
    return tailleVoulue({0, l, 0, infini}, naturelle(), m_largeur, m_hauteur).hauteur;
}

void RenduSvg::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (!valide()) return;
    const Rect cible = placerImage(Ajustement::contenir, naturelle(), Rect::de(d, taille()));
    m_rendu->render(&ctx.peintre(), cible.qt());
}

void RenduImage::definirImage(const QImage& image) {
    // An equal cacheKey means the same image data, so nothing is marked.
    if (image.cacheKey() == m_image.cacheKey()) return;
    // Only a change of pixel size can change layout; new content of the same size only repaints.
    const bool tailleChange = image.size() != m_image.size();
    m_image = image;
    if (tailleChange) marquerMiseEnPage();
    marquerPeinture();
}

void RenduImage::definirTaillesVoulues(std::optional<double> l, std::optional<double> h) {
    const bool a = changer(m_largeur, l);
    if (changer(m_hauteur, h) || a) marquerMiseEnPage();
}

Taille RenduImage::calculerTailleSeche(const Contraintes& c) {
    return tailleVoulue(c, {double(m_image.width()), double(m_image.height())}, m_largeur, m_hauteur);
}

void RenduImage::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (m_image.isNull()) return;
    const Rect cible =
        placerImage(m_ajustement, {double(m_image.width()), double(m_image.height())}, Rect::de(d, taille()));
    QPainter& p = ctx.peintre();
    p.save();
    // couvrir can place the image outside the box (x = -100 above), so drawing is clipped to the
    // box, intersected with the pass clip.
    p.setClipRect(Rect::de(d, taille()).qt(), Qt::IntersectClip);
    p.drawImage(cible.qt(), m_image);
    p.restore();
}

} // namespace moteur
