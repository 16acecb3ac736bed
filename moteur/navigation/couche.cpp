#include "moteur/navigation/couche.h"

#include "moteur/rendu/contexte_peinture.h"

#include <QPainter>
#include <cmath>

namespace moteur {

void RenduCouche::definirActive(bool a) {
    m_active = a;
}

void RenduCouche::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (!m_enfant) return;
    QPainter& p = ctx.peintre();
    const QTransform t = p.deviceTransform();
    QPaintDevice* surface = p.device();
    const bool change = m_enfant->peintureSale() || m_enfant->descendantSale();
    const bool possible = t.type() <= QTransform::TxScale && surface;
    if (possible && (m_image.size() != QSize(surface->width(), surface->height()) || m_transformation != t))
        m_valide = false;
    if (!possible || (!m_active && (change || !m_valide))) {
        // Not under a route: painted as usual, and an image that no longer holds is dropped.
        m_image = QImage();
        m_valide = false;
        ctx.peindreEnfant(*m_enfant, d + m_enfant->decalage());
        return;
    }
    if (!m_valide || change) {
        // Repainted whole: what changed may have grown past this frame's damage. The image uses the
        // surface's device pixels, so the child's painted bounds stay true.
        if (m_image.size() != QSize(surface->width(), surface->height()))
            m_image = QImage(surface->width(), surface->height(), QImage::Format_ARGB32_Premultiplied);
        m_transformation = t;
        m_image.fill(Qt::transparent);
        QPainter cp(&m_image);
        cp.setRenderHints(p.renderHints());
        cp.setWorldTransform(t);
        ContextePeinture cctx(cp, ctx.ratio(), QRectF(m_image.rect()), true);
        cctx.peindreEnfant(*m_enfant, d + m_enfant->decalage());
        m_valide = true;
        ++m_remplissages;
    }
    p.save();
    p.setWorldTransform(QTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(0, 0), m_image);
    p.restore();
}

std::unique_ptr<RenduBoite> Couche::creerRendu() const {
    return std::make_unique<RenduCouche>();
}

void Couche::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduCouche&>(r).definirActive(active);
}

} // namespace moteur
