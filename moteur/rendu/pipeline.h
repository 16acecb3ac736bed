// Owner of a render tree: the lists of objects to lay out and to repaint, flushed once per frame,
// layout in depth order from the relayout boundaries.
#pragma once

#include <QImage>
#include <QRegion>
#include <functional>
#include <utility>
#include <vector>

class QPainter;

namespace moteur {

class RenduBoite;

class ProprietairePipeline {
public:
    // Called once whenever work appears while none was pending (the view then requests a frame).
    std::function<void()> demanderImage;

    void ajouterMiseEnPage(RenduBoite* r);
    // A box whose answers changed during its layout (see `RenduBoite::revoirReponses`): marked once
    // the layout in progress is done with the `lecteurs` boxes above it that read them, and laid out
    // again in the same frame.
    void ajouterRevision(RenduBoite* r, int lecteurs);
    void ajouterPeinture(RenduBoite* r);
    // An area (device pixels of the surface) to repaint at the next frame: where a removed object was.
    void ajouterDommage(const QRectF& zone);
    void oublier(RenduBoite* r);
    bool aFaire() const { return !m_miseEnPage.empty() || !m_peinture.empty() || !m_dommage.isEmpty(); }
    bool peintureDemandee() const { return !m_peinture.empty() || !m_dommage.isEmpty(); }

    void viderMiseEnPage();
    // Paints what changed into `surface` (device pixels, ratio r): only the damaged area unless
    // `tout`. `fond` fills the damaged area first. Answers the repainted area in device pixels.
    QRegion peindre(RenduBoite& racine, QImage& surface, double r, QColor fond, bool tout);

private:
    void signaler();
    // Where a marked object will paint its own box at the next paint, in device pixels of the
    // surface (empty for a box that paints nothing of its own); defined with the render objects.
    static QRectF ouIlPeindra(RenduBoite& r, double ratio);
    std::vector<RenduBoite*> m_miseEnPage;
    std::vector<RenduBoite*> m_peinture;
    std::vector<std::pair<RenduBoite*, int>> m_revisions;
    QRegion m_dommage; // where removed objects were, since the last frame
    bool m_enMiseEnPage = false;
};

} // namespace moteur
