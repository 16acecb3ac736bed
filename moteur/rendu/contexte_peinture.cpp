#include "moteur/rendu/contexte_peinture.h"

#include "moteur/base/accrochage.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/remplissage.h"
#include "moteur/rendu/rendu.h"

#include <QImage>
#include <QPainterPath>
#include <cmath>
#include <utility>

namespace moteur {

ContextePeinture::ContextePeinture(QPainter& p, double ratio, QRectF dommage, bool tout)
    : m_peintres{&p}, m_ratio(ratio), m_dommage(dommage), m_tout(tout) {}

void ContextePeinture::peindreEnfant(RenduBoite& enfant, Decalage d) {
    if (m_fond && m_fond->niveau == m_peintres.size() && &enfant != m_fond->racine) {
        // The first box that paints something of its own: what it covers opaque first needs no
        // background. One that paints nothing of its own lets its children decide.
        QPainter& p = peintre();
        QRect couvert = couvertureOpaque(enfant, p, d);
        if (!couvert.isEmpty() && p.hasClipping()) {
            // Only the pixels wholly inside the clip are surely painted.
            const QRectF c = p.deviceTransform().mapRect(p.clipBoundingRect());
            couvert &= QRect(QPoint(int(std::ceil(c.left())), int(std::ceil(c.top()))),
                             QPoint(int(std::floor(c.right())) - 1, int(std::floor(c.bottom())) - 1));
        }
        if (!couvert.isEmpty()) {
            m_fond->zone -= QRegion(couvert);
            poserFond();
        } else if (!peintRienEnPropre(enfant)) {
            poserFond();
        }
    }
    enfant.peindre(*this, d);
}

void ContextePeinture::fondAPoser(const QRegion& zone, QColor couleur, const RenduBoite* racine) {
    poserFond();
    m_fond = FondEnAttente{zone, couleur, racine, m_peintres.size()};
}

void ContextePeinture::poserFond() {
    if (!m_fond) return;
    const FondEnAttente fond = std::move(*m_fond);
    m_fond.reset();
    if (fond.zone.isEmpty()) return;
    QPainter& p = *m_peintres.at(fond.niveau - 1);
    p.save();
    // The zone is all that is to be filled (a pass's zone is its clip; a layer is filled whole).
    p.setClipping(false);
    p.setWorldTransform(QTransform());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& z : fond.zone)
        remplirPixels(p, z, fond.couleur);
    p.restore();
}

Rect ContextePeinture::accrocher(const Rect& r) {
    const QTransform t = peintre().deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() == 0 || t.m22() == 0) return r;
    auto px = [](double v) { return std::floor(v + 0.5); };
    const double g = px(r.gauche() * t.m11() + t.dx()), d = px(r.droite() * t.m11() + t.dx());
    const double h = px(r.haut() * t.m22() + t.dy()), b = px(r.bas() * t.m22() + t.dy());
    return Rect::bords((g - t.dx()) / t.m11(), (h - t.dy()) / t.m22(), (d - t.dx()) / t.m11(),
                       (b - t.dy()) / t.m22());
}

double ContextePeinture::epaisseurEntiere(double w) {
    const QTransform t = peintre().deviceTransform();
    const double echelle = t.type() <= QTransform::TxScale ? std::abs(t.m11()) : m_ratio;
    return moteur::epaisseurEntiere(w, echelle);
}

namespace {
// Saves the painter's state and restores it on the way out, also when a paint throws.
class Sauvegarde {
public:
    explicit Sauvegarde(QPainter& p) : m_p(p) { m_p.save(); }
    ~Sauvegarde() { m_p.restore(); }
    Sauvegarde(const Sauvegarde&) = delete;
    Sauvegarde& operator=(const Sauvegarde&) = delete;

private:
    QPainter& m_p;
};
} // namespace

void ContextePeinture::avecTransformation(const QTransform& t, const std::function<void()>& f) {
    QPainter& p = peintre();
    Sauvegarde sauvegarde(p);
    p.setWorldTransform(t, true);
    f();
}

namespace {
// What the children paint inside a clip counts, in the bounds of the one clipping, only inside it.
class BornesDecoupees {
public:
    BornesDecoupees(std::vector<QRectF>& pile, QRectF decoupe) : m_pile(pile), m_decoupe(decoupe) {
        if (!m_pile.empty()) m_avant = std::exchange(m_pile.back(), QRectF());
    }
    ~BornesDecoupees() {
        if (!m_pile.empty()) m_pile.back() = m_avant | (m_pile.back() & m_decoupe);
    }

private:
    std::vector<QRectF>& m_pile;
    QRectF m_decoupe, m_avant;
};
} // namespace

void ContextePeinture::avecDecoupe(const QPainterPath& chemin, const std::function<void()>& f) {
    QPainter& p = peintre();
    BornesDecoupees bornes(
        m_bornes,
        p.deviceTransform().mapRect(chemin.boundingRect()).translated(m_origine).adjusted(-1, -1, 1, 1));
    Sauvegarde sauvegarde(p);
    p.setClipPath(chemin, Qt::IntersectClip);
    f();
}

void ContextePeinture::avecDecoupeLisse(const QPainterPath& chemin, QImage& calque,
                                        const std::function<void()>& f) {
    QPainter& p = peintre();
    QRectF dev = p.deviceTransform().mapRect(chemin.boundingRect()) & m_dommage.translated(-m_origine);
    const QRect zone =
        dev.toAlignedRect() & QRect(QPoint(0, 0), QSize(p.device()->width(), p.device()->height()));
    if (zone.isEmpty()) return;
    if (calque.size() != zone.size()) calque = QImage(zone.size(), QImage::Format_ARGB32_Premultiplied);
    calque.fill(Qt::transparent);
    const QTransform versCalque = p.deviceTransform() * QTransform::fromTranslate(-zone.x(), -zone.y());
    BornesDecoupees bornes(m_bornes, QRectF(zone).translated(m_origine).adjusted(-1, -1, 1, 1));
    {
        QPainter lp(&calque);
        lp.setRenderHints(p.renderHints());
        lp.setWorldTransform(versCalque);
        m_peintres.push_back(&lp);
        const QPointF origine = std::exchange(m_origine, m_origine + zone.topLeft());
        f();
        m_origine = origine;
        m_peintres.pop_back();
        QImage masque(zone.size(), QImage::Format_ARGB32_Premultiplied);
        masque.fill(Qt::transparent);
        {
            QPainter mp(&masque);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.setWorldTransform(versCalque);
            mp.fillPath(chemin, Qt::black);
        }
        lp.resetTransform();
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(0, 0, masque);
    }
    p.save();
    p.setWorldTransform(QTransform());
    p.drawImage(zone.topLeft(), calque);
    p.restore();
}

void ContextePeinture::avecOpacite(int alpha, const QRectF& bornesLocales, const QRectF& bornesDevice,
                                   QImage& calque, const std::function<void()>& f) {
    QPainter& p = peintre();
    const QRect appareil(QPoint(0, 0), QSize(p.device()->width(), p.device()->height()));
    // Where the layer can show: the device, the clip and the damage.
    QRectF visible = QRectF(appareil) & m_dommage.translated(-m_origine);
    if (p.hasClipping() && !p.clipBoundingRect().isEmpty())
        visible &= p.deviceTransform().mapRect(p.clipBoundingRect());
    // The box and what the children painted last time (a shadow reaches past the box). The last
    // bounds are the surface's: this painter's device may be a layer placed at `m_origine`.
    QRectF voulue = p.deviceTransform().mapRect(bornesLocales) | bornesDevice.translated(-m_origine);
    QRect zone;
    for (int passe = 0;; ++passe) {
        zone = (voulue & visible).toAlignedRect() & appareil;
        if (zone.isEmpty()) return;
        if (calque.size() != zone.size()) calque = QImage(zone.size(), QImage::Format_ARGB32_Premultiplied);
        calque.fill(Qt::transparent);
        {
            QPainter lp(&calque);
            lp.setRenderHints(p.renderHints());
            lp.setWorldTransform(p.deviceTransform() * QTransform::fromTranslate(-zone.x(), -zone.y()));
            m_peintres.push_back(&lp);
            const QPointF origine = std::exchange(m_origine, m_origine + zone.topLeft());
            f();
            m_origine = origine;
            m_peintres.pop_back();
        }
        // Children that painted beyond the layer (the first paint, or a shadow that grew) are
        // painted again into one that holds them: the frame must not depend on the last one.
        if (passe > 0 || m_bornes.empty()) break;
        const QRectF peintes = m_bornes.back().translated(-m_origine) & visible;
        if (peintes.isEmpty() || zone.contains(peintes.toAlignedRect())) break;
        voulue |= peintes;
    }
    p.save();
    p.setWorldTransform(QTransform());
    p.setOpacity(p.opacity() * alpha / 255.0);
    p.drawImage(zone.topLeft(), calque);
    p.restore();
}

void ContextePeinture::dansCalque(QImage& calque, QPoint origine, const std::function<void()>& f) {
    dansCalque(calque, origine, QRegion(calque.rect()), f, true);
}

void ContextePeinture::dansCalque(QImage& calque, QPoint origine, const QRegion& zone,
                                  const std::function<void()>& f) {
    dansCalque(calque, origine, zone, f, false);
}

void ContextePeinture::dansCalque(QImage& calque, QPoint origine, const QRegion& zone,
                                  const std::function<void()>& f, bool entier) {
    QPainter& p = peintre();
    QPainter lp(&calque);
    lp.setRenderHints(p.renderHints());
    lp.setWorldTransform(p.deviceTransform() * QTransform::fromTranslate(-origine.x(), -origine.y()));
    const QPointF origineAvant = m_origine;
    const QRectF dommageAvant = m_dommage;
    m_origine += origine;
    // The whole layer is damaged: every object in it paints, dirty or not. For a part, only what is
    // marked or reaches into it.
    m_dommage = QRectF(zone.boundingRect()).translated(m_origine);
    m_peintres.push_back(&lp);
    const int sousSaleAvant = std::exchange(m_sousSale, entier ? m_sousSale + 1 : 0);
    try {
        f();
    } catch (...) {
        m_sousSale = sousSaleAvant;
        m_peintres.pop_back();
        m_origine = origineAvant;
        m_dommage = dommageAvant;
        throw;
    }
    m_sousSale = sousSaleAvant;
    m_peintres.pop_back();
    m_origine = origineAvant;
    m_dommage = dommageAvant;
}

void ContextePeinture::deplacerBornes(RenduBoite& racine, QPointF delta) {
    if (!racine.m_bornes.isEmpty()) racine.m_bornes.translate(delta);
    racine.visiterEnfants([delta](RenduBoite& e) { deplacerBornes(e, delta); });
}

QRectF ContextePeinture::zoneVisible() {
    QPainter& p = peintre();
    QRectF zone = m_dommage.translated(-m_origine) & QRectF(0, 0, p.device()->width(), p.device()->height());
    if (p.hasClipping()) zone &= p.deviceTransform().mapRect(p.clipBoundingRect());
    return zone;
}

} // namespace moteur
