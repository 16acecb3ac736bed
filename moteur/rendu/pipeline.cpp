#include "moteur/rendu/pipeline.h"

#include "moteur/execution/erreurs.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/rendu.h"

#include <QPainter>
#include <algorithm>
#include <cassert>
#include <utility>

namespace moteur {

namespace {
// The area a pass repaints. One rectangle keeps the raster engine's fast paths (image blits, opaque
// fills on the painting thread); a clip of several rectangles sends every fill and blit through
// spans, which Qt splits across its thread pool and waits for. The bounding rectangle is taken
// while it is at most twice the area of the rectangles.
QRegion zoneDePasse(const QRegion& zone) {
    if (zone.rectCount() <= 1) return zone;
    qint64 aire = 0;
    for (const QRect& r : zone)
        aire += qint64(r.width()) * r.height();
    const QRect b = zone.boundingRect();
    return qint64(b.width()) * b.height() <= 2 * aire ? QRegion(b) : zone;
}
} // namespace

void ProprietairePipeline::signaler() {
    if (demanderImage) demanderImage();
}

void ProprietairePipeline::ajouterMiseEnPage(RenduBoite* r) {
    const bool rien = !aFaire();
    m_miseEnPage.push_back(r);
    if (rien) signaler();
}

void ProprietairePipeline::ajouterPeinture(RenduBoite* r) {
    const bool rien = !aFaire();
    m_peinture.push_back(r);
    if (rien) signaler();
}

void ProprietairePipeline::ajouterDommage(const QRectF& zone) {
    const bool rien = !aFaire();
    m_dommage |= zone.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (rien) signaler();
}

void ProprietairePipeline::ajouterRevision(RenduBoite* r, int lecteurs) {
    m_revisions.emplace_back(r, lecteurs);
}

void ProprietairePipeline::oublier(RenduBoite* r) {
    std::erase(m_miseEnPage, r);
    std::erase(m_peinture, r);
    std::erase_if(m_revisions, [r](const auto& v) { return v.first == r; });
}

void ProprietairePipeline::viderMiseEnPage() {
    assert(!m_enMiseEnPage);
    m_enMiseEnPage = true;
    // Boxes whose answers changed in their layout are marked once it is done, and laid out again
    // with those above them in this frame: a few rounds at most, so that answers that would keep
    // changing with each layout cannot hold the frame.
    int tours = 0;
    const auto reviser = [&] {
        if (m_revisions.empty() || tours++ == 4) return false;
        for (auto [r, lecteurs] : std::exchange(m_revisions, {}))
            for (int i = 0; r && i <= lecteurs; ++i, r = r->parent())
                r->marquerMiseEnPage();
        return true;
    };
    while (!m_miseEnPage.empty() || reviser()) {
        std::vector<RenduBoite*> sales = std::move(m_miseEnPage);
        m_miseEnPage.clear();
        // Parents first: laying a parent out may lay its dirty descendants out on the way.
        std::stable_sort(sales.begin(), sales.end(),
                         [](RenduBoite* a, RenduBoite* b) { return a->profondeur() < b->profondeur(); });
        assert(std::is_sorted(sales.begin(), sales.end(), [](RenduBoite* a, RenduBoite* b) {
            return a->profondeur() < b->profondeur();
        }));
        // A boundary whose layout throws is left as it was; the others are laid out all the same.
        for (RenduBoite* r : sales)
            if (r->besoinMiseEnPage() && r->proprietaire() == this && r->estFrontiere())
                executerProtege([r] { r->mettreEnPageFrontiere(); });
    }
    m_revisions.clear();
    m_enMiseEnPage = false;
}

QRegion ProprietairePipeline::peindre(RenduBoite& racine, QImage& surface, double r, QColor fond, bool tout) {
    std::vector<RenduBoite*> sales = std::move(m_peinture);
    m_peinture.clear();
    const QRect entiere = surface.rect();
    QRegion dommage = std::exchange(m_dommage, QRegion());
    if (tout) {
        dommage = entiere;
    } else {
        // Where each marked object was painted, and where its box lies now (a new one, one that
        // moved or grew): what reaches beyond its box is painted in a second pass below.
        for (RenduBoite* s : sales) {
            if (!s->bornesPeintes().isEmpty())
                dommage += s->bornesPeintes().toAlignedRect().adjusted(-1, -1, 1, 1);
            if (const QRectF ici = ouIlPeindra(*s, r); !ici.isEmpty())
                dommage += ici.toAlignedRect().adjusted(-1, -1, 1, 1);
        }
        dommage = zoneDePasse(dommage & entiere);
    }
    QRegion repeint;
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    auto passe = [&](const QRegion& zone, bool toutePasse) {
        if (zone.isEmpty()) return;
        p.save();
        p.setClipRegion(zone);
        p.setWorldTransform(QTransform::fromScale(r, r));
        ContextePeinture ctx(p, r, zone.boundingRect(), toutePasse);
        ctx.fondAPoser(zone, fond, &racine);
        ctx.peindreEnfant(racine, {});
        ctx.poserFond();
        p.restore();
        repeint += zone;
    };
    passe(dommage, tout);
    if (!tout) {
        // What moved or grew beyond its old bounds is painted in a second pass.
        QRegion encore;
        for (RenduBoite* s : sales)
            if (s->proprietaire() == this && !s->bornesPeintes().isEmpty())
                encore += s->bornesPeintes().toAlignedRect().adjusted(-1, -1, 1, 1);
        encore = zoneDePasse((encore & entiere) - dommage);
        passe(encore, false);
    }
    for (RenduBoite* s : sales)
        s->m_peintureSale = false;
    // Objects marked while painting (rare) wait for the next frame.
    for (RenduBoite* s : m_peinture)
        s->m_peintureSale = true;
    return repeint;
}

} // namespace moteur
