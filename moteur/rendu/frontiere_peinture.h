// A repaint boundary: its child is painted once into an offscreen image kept at device pixels, and
// that image is drawn again as long as nothing inside changed, wherever the box moved (a card moved
// to another column, a parent repainted around it). When something inside changes, only where it
// was and where it is now is painted again in the image (a card's button that reads another word).
// It is not painted at all while it lies outside what can show (below a scroll view's fold); an
// image that no longer holds is then let go. Its child's painting is clipped to the box. Given the
// opaque colour of what lies under it (`fond`), its box is painted opaque: filled with that colour,
// then its child; the image is then opaque and drawn again by a plain copy of its pixels.
#pragma once

#include "moteur/base/couleur.h"
#include "moteur/rendu/enfants.h"

#include <QImage>
#include <QRegion>
#include <optional>
#include <vector>

namespace moteur {

class RenduFrontierePeinture : public RenduBoiteEnfant {
public:
    // Painted from the image (true) or into it (false) at the last paint; for the tests.
    bool depuisImage() const { return m_depuisImage; }
    // The part of the image painted again at the last paint (device pixels of the image), empty when
    // it was painted whole or drawn as it was; for the tests.
    const QRegion& partieRepeinte() const { return m_partieRepeinte; }
    // Whether it holds an image now.
    bool aUneImage() const { return !m_image.isNull(); }

    void definirFond(std::optional<Couleur> fond);
    std::optional<Couleur> fond() const { return m_fond; }

    // Past this many device pixels the child is painted directly, without an image.
    static constexpr qint64 pixelsMax = 4096LL * 4096LL;

protected:
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    bool retenirRetrait(const QRectF& bornes) override;
    void oublierCaches() override { lacherImage(); }

private:
    void peindreImage(ContextePeinture& ctx, Decalage d, QPoint origine, const QRegion* partie);
    void lacherImage();
    std::optional<QRegion> partieChangee(QPointF surSurface, double ratio,
                                         std::vector<const RenduBoite*>& marques) const;

    std::optional<Couleur> m_fond; // opaque
    QImage m_image;
    QPointF m_fraction; // the sub-pixel part of the device position the image was painted at
    QSize m_echelle;    // the device scale (× 1000) it was painted at
    QPointF m_origineSurface; // where the image was last drawn, in the surface's device pixels
    bool m_valide = false;
    bool m_depuisImage = false;
    QRegion m_retraits; // where boxes removed inside were painted, in the image's device pixels
    QRegion m_partieRepeinte;
};

} // namespace moteur
