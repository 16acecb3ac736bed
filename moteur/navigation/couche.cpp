#include "moteur/navigation/couche.h"

#include "moteur/rendu/contexte_peinture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace moteur {

namespace {

// The bounds of the pixels of `image` (premultiplied ARGB) that are not fully transparent, and whether
// all pixels within those bounds are opaque. Whole rows are reduced first (the compiler vectorises
// those loops); only rows with painting are searched for their ends.
std::pair<QRect, bool> mesurer(const QImage& image) {
    const int w = image.width(), h = image.height();
    int haut = -1, bas = -1, gauche = w, droite = -1;
    for (int y = 0; y < h; ++y) {
        const QRgb* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb ou = 0;
        for (int x = 0; x < w; ++x)
            ou |= ligne[x];
        if (!ou) continue;
        if (haut < 0) haut = y;
        bas = y;
        int g = 0;
        while (!ligne[g])
            ++g;
        int d = w - 1;
        while (!ligne[d])
            --d;
        gauche = std::min(gauche, g);
        droite = std::max(droite, d);
    }
    if (haut < 0) return {QRect(), false};
    const QRect zone(QPoint(gauche, haut), QPoint(droite, bas));
    QRgb et = 0xFF000000u;
    for (int y = zone.top(); y <= zone.bottom() && (et >> 24) == 0xFF; ++y) {
        const QRgb* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = zone.left(); x <= zone.right(); ++x)
            et &= ligne[x] | 0x00FFFFFFu;
    }
    return {zone, (et >> 24) == 0xFF};
}

} // namespace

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
    // Once no route is above, the image serves only where copying it gives the very pixels painting
    // the child would: an opaque one. Blending a layer of antialiased text over what lies under
    // differs from painting the text there by a unit here and there, and the page must not depend
    // on whether a dialog was open before.
    if (!possible || (!m_active && (change || !m_valide || !m_opaque))) {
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
        {
            QPainter cp(&m_image);
            cp.setRenderHints(p.renderHints());
            cp.setWorldTransform(t);
            ContextePeinture cctx(cp, ctx.ratio(), QRectF(m_image.rect()), true);
            cctx.peindreEnfant(*m_enfant, d + m_enfant->decalage());
        }
        std::tie(m_contenu, m_opaque) = mesurer(m_image);
        m_valide = true;
        ++m_remplissages;
    }
    // Transparent pixels change nothing; where all are opaque, copying them is the same as blending.
    if (m_contenu.isEmpty()) return;
    p.save();
    p.setWorldTransform(QTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (m_opaque && p.opacity() >= 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(m_contenu.topLeft(), m_image, m_contenu);
    p.restore();
}

std::unique_ptr<RenduBoite> Couche::creerRendu() const {
    return std::make_unique<RenduCouche>();
}

void Couche::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduCouche&>(r).definirActive(active);
}

} // namespace moteur
