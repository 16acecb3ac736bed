#include "moteur/rendu/frontiere_peinture.h"

#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/remplissage.h"

#include <QPainterPath>
#include <cmath>
#include <functional>
#include <typeinfo>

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

namespace {
// The image's device pixels that `bornes` (device pixels of the surface) reach, with a pixel around
// for antialiased edges.
QRect versImage(const QRectF& bornes, QPointF surSurface) {
    return bornes.translated(-surSurface).toAlignedRect().adjusted(-1, -1, 1, 1);
}
} // namespace

bool RenduFrontierePeinture::retenirRetrait(const QRectF& bornes) {
    if (m_valide) m_retraits += versImage(bornes, m_origineSurface);
    return true;
}

void RenduFrontierePeinture::lacherImage() {
    m_image = QImage();
    m_valide = false;
    m_retraits = QRegion();
}

// What changed inside since the image was painted, in its device pixels: where the marked boxes were
// painted and where they lie now, and where removed ones were. Their last bounds must already follow
// the image to `surSurface`. None when it cannot tell (then the image is painted whole).
std::optional<QRegion> RenduFrontierePeinture::partieChangee(QPointF surSurface, double ratio,
                                                             std::vector<const RenduBoite*>& marques) const {
    QRegion partie = m_retraits;
    bool connue = true;
    std::function<void(const RenduBoite&)> visiter = [&](const RenduBoite& r) {
        if (!connue) return;
        // A boundary inside counts whole: its own image changes.
        const bool frontiere = typeid(r) == typeid(RenduFrontierePeinture);
        if (r.peintureSale() || (frontiere && r.descendantSale())) {
            if (!r.aUneTaille()) {
                connue = false;
                return;
            }
            marques.push_back(&r);
            if (!r.bornesPeintes().isEmpty()) partie += versImage(r.bornesPeintes(), surSurface);
            partie += versImage(r.zoneSurSurface(ratio), surSurface);
            return;
        }
        if (r.descendantSale()) r.visiterEnfants(visiter);
    };
    visiter(*m_enfant);
    if (!connue) return std::nullopt;
    return partie & QRegion(m_image.rect());
}

void RenduFrontierePeinture::peindreImage(ContextePeinture& ctx, Decalage d, QPoint origine,
                                          const QRegion* partie) {
    // The child is painted from the box's corner, that corner on its subpixel of the image: the image
    // then holds the same pixels wherever the box lies on that subpixel. Painted at its place on the
    // surface, what rounds in logical units (a text's origin, kept to 1/64) would fall on other
    // device subpixels for each place the box moves to by whole device pixels.
    const QTransform t = ctx.peintre().deviceTransform();
    const QPointF fraction = t.map(Rect::de(d, taille()).qt().topLeft()) - QPointF(origine);
    const QTransform depuisLeCoin(t.m11(), 0, 0, t.m22(), fraction.x(), fraction.y());
    const auto peindre = [&] {
        QPainter& p = ctx.peintre();
        QPainterPath decoupe;
        decoupe.addRect(Rect::de({}, taille()).qt());
        const QRegion zone = partie ? *partie : QRegion(m_image.rect());
        p.setWorldTransform(QTransform());
        if (partie) {
            // Only the part: what lies around keeps its pixels.
            if (!m_fond) {
                p.save();
                p.setCompositionMode(QPainter::CompositionMode_Source);
                for (const QRect& z : zone)
                    remplirPixels(p, z, Qt::transparent);
                p.restore();
            }
            p.setClipRegion(zone);
        }
        p.setWorldTransform(depuisLeCoin);
        // The background goes where the child does not paint opaque first.
        if (m_fond) ctx.fondAPoser(zone, m_fond->qt());
        p.setClipPath(decoupe, Qt::IntersectClip);
        ctx.peindreEnfant(*m_enfant, {});
        ctx.poserFond();
    };
    if (partie)
        ctx.dansCalque(m_image, origine, *partie, peindre);
    else
        ctx.dansCalque(m_image, origine, peindre);
}

void RenduFrontierePeinture::peindreContenu(ContextePeinture& ctx, Decalage d) {
    m_depuisImage = false;
    m_partieRepeinte = QRegion();
    if (!m_enfant) return;
    QPainter& p = ctx.peintre();
    const QTransform t = p.deviceTransform();
    const QRectF boite = Rect::de(d, taille()).qt();
    const QRectF surDevice = t.mapRect(boite);
    const bool dedans = !surDevice.isEmpty() && surDevice.intersects(ctx.zoneVisible());
    // What changed inside since the image was painted (also while it could not show).
    const bool change = m_enfant->peintureSale() || m_enfant->descendantSale();
    if (!dedans) {
        // Nothing of it can show in this pass: no painting. An image that no longer holds is let go
        // (what changed inside is known only until the end of this frame).
        if (change || !m_valide) lacherImage();
        return;
    }
    const QPointF coin = t.map(boite.topLeft());
    const QPoint origine(static_cast<int>(std::floor(coin.x())), static_cast<int>(std::floor(coin.y())));
    const QSize taillePixels(static_cast<int>(std::ceil(coin.x() + surDevice.width())) - origine.x(),
                             static_cast<int>(std::ceil(coin.y() + surDevice.height())) - origine.y());
    const bool simple = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0;
    if (!simple || qint64(taillePixels.width()) * taillePixels.height() > pixelsMax) {
        // Rotated, mirrored or huge: painted directly, clipped like the image would be.
        lacherImage();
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
    const QPointF surSurface = ctx.origineCalque() + QPointF(origine);
    const bool tient =
        m_valide && m_image.size() == taillePixels && m_fraction == fraction && m_echelle == echelle;
    // What is below was painted where the image was: its bounds follow the image.
    if (tient && surSurface != m_origineSurface)
        ContextePeinture::deplacerBornes(*m_enfant, surSurface - m_origineSurface);
    m_origineSurface = surSurface;
    bool entiere = !tient;
    if (tient && change) {
        std::vector<const RenduBoite*> marques;
        const std::optional<QRegion> partie = partieChangee(surSurface, ctx.ratio(), marques);
        const QRect b = partie ? partie->boundingRect() : QRect();
        if (!partie || 2 * qint64(b.width()) * b.height() > qint64(m_image.width()) * m_image.height()) {
            entiere = true;
        } else if (!partie->isEmpty()) {
            peindreImage(ctx, d, origine, &*partie);
            m_partieRepeinte = *partie;
            // A marked box that painted beyond the part (its children moved with it): all again.
            for (const RenduBoite* r : marques) {
                const QRect ici = r->bornesPeintes().translated(-surSurface).toAlignedRect() & m_image.rect();
                if (!(QRegion(ici) - *partie).isEmpty()) {
                    entiere = true;
                    m_partieRepeinte = QRegion();
                    break;
                }
            }
        }
    }
    if (entiere) {
        // Opaque over its background: the image is drawn again by a copy of its pixels.
        const QImage::Format format = m_fond ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        if (m_image.size() != taillePixels || m_image.format() != format)
            m_image = QImage(taillePixels, format);
        if (!m_fond) m_image.fill(Qt::transparent);
        peindreImage(ctx, d, origine, nullptr);
        m_fraction = fraction;
        m_echelle = echelle;
        m_valide = true;
    } else {
        m_depuisImage = m_partieRepeinte.isEmpty();
    }
    m_retraits = QRegion();
    p.save();
    p.setWorldTransform(QTransform());
    // At whole device pixels the smooth hint changes nothing, and with it Qt would blend through spans.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(origine, m_image);
    p.restore();
}

} // namespace moteur
