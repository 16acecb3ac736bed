#include "moteur/rendu/contexte_peinture.h"

#include "moteur/base/accrochage.h"
#include "moteur/rendu/rendu.h"

#include <QImage>
#include <QPainterPath>
#include <cmath>

namespace moteur {

ContextePeinture::ContextePeinture(QPainter& p, double ratio, QRectF dommage, bool tout)
    : m_peintres{&p}, m_ratio(ratio), m_dommage(dommage), m_tout(tout) {}

void ContextePeinture::peindreEnfant(RenduBoite& enfant, Decalage d) { enfant.peindre(*this, d); }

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

void ContextePeinture::avecTransformation(const QTransform& t, const std::function<void()>& f) {
    QPainter& p = peintre();
    p.save();
    p.setWorldTransform(t, true);
    f();
    p.restore();
}

void ContextePeinture::avecDecoupe(const QPainterPath& chemin, const std::function<void()>& f) {
    QPainter& p = peintre();
    p.save();
    p.setClipPath(chemin, Qt::IntersectClip);
    f();
    p.restore();
}

void ContextePeinture::avecDecoupeLisse(const QPainterPath& chemin, QImage& calque, const std::function<void()>& f) {
    QPainter& p = peintre();
    QRectF dev = p.deviceTransform().mapRect(chemin.boundingRect()) & m_dommage;
    const QRect zone = dev.toAlignedRect() & QRect(QPoint(0, 0), QSize(p.device()->width(), p.device()->height()));
    if (zone.isEmpty()) return;
    if (calque.size() != zone.size()) calque = QImage(zone.size(), QImage::Format_ARGB32_Premultiplied);
    calque.fill(Qt::transparent);
    const QTransform versCalque = p.deviceTransform() * QTransform::fromTranslate(-zone.x(), -zone.y());
    {
        QPainter lp(&calque);
        lp.setRenderHints(p.renderHints());
        lp.setWorldTransform(versCalque);
        m_peintres.push_back(&lp);
        f();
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
    QRectF dev = p.deviceTransform().mapRect(bornesLocales) | bornesDevice;
    if (p.hasClipping()) dev &= p.clipBoundingRect().isEmpty() ? dev : p.deviceTransform().mapRect(p.clipBoundingRect());
    dev &= m_dommage;
    const QRect zone = dev.toAlignedRect() & QRect(QPoint(0, 0), QSize(p.device()->width(), p.device()->height()));
    if (zone.isEmpty()) return;
    if (calque.size() != zone.size()) calque = QImage(zone.size(), QImage::Format_ARGB32_Premultiplied);
    calque.fill(Qt::transparent);
    {
        QPainter lp(&calque);
        lp.setRenderHints(p.renderHints());
        lp.setWorldTransform(p.deviceTransform() * QTransform::fromTranslate(-zone.x(), -zone.y()));
        m_peintres.push_back(&lp);
        f();
        m_peintres.pop_back();
    }
    p.save();
    p.setWorldTransform(QTransform());
    p.setOpacity(p.opacity() * alpha / 255.0);
    p.drawImage(zone.topLeft(), calque);
    p.restore();
}

} // namespace moteur
