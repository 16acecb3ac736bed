#include "moteur/rendu/frontiere_peinture.h"

#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/couverture_opaque.h"

#include <QPainterPath>
#include <cmath>

namespace moteur {

void RenduFrontierePeinture::definirFond(std::optional<Couleur> fond) {
    if (fond == m_fond) return;
    m_fond = fond;
    m_valide = false;
    m_image = QImage();
    marquerPeinture();
}

namespace {
// With `fond`, the image drawn whole at the device pixels around the box is opaque.
QRect couvertureFrontiere(const RenduBoite& r, const QPainter& p, Decalage d) {
    const auto& f = static_cast<const RenduFrontierePeinture&>(r);
    if (!f.fond() || !f.enfant()) return {};
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() < 1) return {};
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) return {};
    const QRectF surDevice = t.mapRect(Rect::de(d, f.taille()).qt());
    const QPoint origine(static_cast<int>(std::floor(surDevice.x())),
                         static_cast<int>(std::floor(surDevice.y())));
    const QSize taillePixels(static_cast<int>(std::ceil(surDevice.x() + surDevice.width())) - origine.x(),
                             static_cast<int>(std::ceil(surDevice.y() + surDevice.height())) - origine.y());
    if (taillePixels.isEmpty() ||
        qint64(taillePixels.width()) * taillePixels.height() > RenduFrontierePeinture::pixelsMax)
        return {};
    return QRect(origine, taillePixels);
}
[[maybe_unused]] const bool frontiereCouvrante =
    declarerCouvertureOpaque(typeid(RenduFrontierePeinture), couvertureFrontiere);
} // namespace

void RenduFrontierePeinture::peindreContenu(ContextePeinture& ctx, Decalage d) {
    m_depuisImage = false;
    if (!m_enfant) return;
    QPainter& p = ctx.peintre();
    const QTransform t = p.deviceTransform();
    const QRectF boite = Rect::de(d, taille()).qt();
    const QRectF surDevice = t.mapRect(boite);
    const bool dedans = !surDevice.isEmpty() && surDevice.intersects(ctx.zoneVisible());
    // What changed inside since the image was painted (also while it could not show).
    if (m_enfant->peintureSale() || m_enfant->descendantSale()) m_valide = false;
    if (!dedans) {
        // Nothing of it can show in this pass: no painting. An image that no longer holds is let go.
        if (!m_valide) m_image = QImage();
        return;
    }
    const QPointF coin = t.map(boite.topLeft());
    const QPoint origine(static_cast<int>(std::floor(coin.x())), static_cast<int>(std::floor(coin.y())));
    const QSize taillePixels(static_cast<int>(std::ceil(coin.x() + surDevice.width())) - origine.x(),
                             static_cast<int>(std::ceil(coin.y() + surDevice.height())) - origine.y());
    const bool simple = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
    if (!simple || qint64(taillePixels.width()) * taillePixels.height() > pixelsMax) {
        // Rotated, mirrored or huge: painted directly, clipped like the image would be.
        m_image = QImage();
        m_valide = false;
        QPainterPath decoupe;
        decoupe.addRect(boite);
        ctx.avecDecoupe(decoupe, [&] {
            if (m_fond) p.fillRect(boite, m_fond->qt());
            ctx.peindreEnfant(*m_enfant, d);
        });
        return;
    }
    const QPointF fraction = coin - QPointF(origine);
    const QSize echelle(qRound(t.m11() * 1000), qRound(t.m22() * 1000));
    if (!m_valide || m_image.size() != taillePixels || m_fraction != fraction || m_echelle != echelle) {
        // Opaque over its background: the image is drawn again by a copy of its pixels.
        const QImage::Format format = m_fond ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        if (m_image.size() != taillePixels || m_image.format() != format)
            m_image = QImage(taillePixels, format);
        if (!m_fond) m_image.fill(Qt::transparent);
        ctx.dansCalque(m_image, origine, [&] {
            QPainterPath decoupe;
            decoupe.addRect(boite);
            // The background goes where the child does not paint opaque first.
            if (m_fond) ctx.fondAPoser(QRegion(m_image.rect()), m_fond->qt());
            ctx.peintre().setClipPath(decoupe, Qt::IntersectClip);
            ctx.peindreEnfant(*m_enfant, d);
            ctx.poserFond();
        });
        m_fraction = fraction;
        m_echelle = echelle;
        m_valide = true;
        m_origineSurface = ctx.origineCalque() + QPointF(origine);
    } else {
        m_depuisImage = true;
        const QPointF surSurface = ctx.origineCalque() + QPointF(origine);
        // What is below was painted where the image was: its bounds follow the image.
        if (surSurface != m_origineSurface)
            ContextePeinture::deplacerBornes(*m_enfant, surSurface - m_origineSurface);
        m_origineSurface = surSurface;
    }
    p.save();
    p.setWorldTransform(QTransform());
    // At whole device pixels the smooth hint changes nothing, and with it Qt would blend through spans.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(origine, m_image);
    p.restore();
}

} // namespace moteur
