// What a render object paints with: the QPainter of the surface (or of an offscreen layer), the device
// pixel ratio, snapping of edges to device pixels, and the area damaged in this frame.
#pragma once

#include "moteur/base/geometrie.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <functional>
#include <optional>
#include <vector>

class QImage;
class QPainterPath;

namespace moteur {

class RenduBoite;

class ContextePeinture {
public:
    // `dommage`: the device-pixel area being repainted; `tout`: the whole tree is repainted.
    ContextePeinture(QPainter& p, double ratio, QRectF dommage, bool tout);

    QPainter& peintre() { return *m_peintres.back(); }
    double ratio() const { return m_ratio; }
    void peindreEnfant(RenduBoite& enfant, Decalage decalage);

    // The rectangle with each edge moved to the nearest device-pixel line (halves going up), when the
    // current transform keeps axes; unchanged otherwise.
    Rect accrocher(const Rect& r);
    // A length in whole device pixels of the current scale (at least one pixel when above 0).
    double epaisseurEntiere(double w);

    void avecTransformation(const QTransform& t, const std::function<void()>& f);
    void avecDecoupe(const QPainterPath& chemin, const std::function<void()>& f);
    // Clips `f` to `chemin` with antialiased edges (through an offscreen layer and a mask).
    void avecDecoupeLisse(const QPainterPath& chemin, QImage& calque, const std::function<void()>& f);
    // Paints `f` into an offscreen layer composited at `alpha` (1..254). `calque` is the reused buffer.
    void avecOpacite(int alpha, const QRectF& bornesLocales, const QRectF& bornesDevice, QImage& calque,
                     const std::function<void()>& f);

    // Paints `f` into `calque` (device pixels), whose top-left corner lies at `origine` in the device
    // pixels of the current painter: everything `f` paints is painted whole, whatever the damage, and
    // the bounds it leaves stay in the surface's device pixels. The caller composites the layer.
    void dansCalque(QImage& calque, QPoint origine, const std::function<void()>& f);
    // The same for the part `zone` (device pixels of the layer) only: the objects below that are
    // neither marked nor painted within it keep their pixels, and `f` must clip its painting to it.
    void dansCalque(QImage& calque, QPoint origine, const QRegion& zone, const std::function<void()>& f);
    // What can still show of this frame's painting, in the device pixels of the current painter: the
    // damaged area within the current clip and the painted device (empty when nothing can).
    QRectF zoneVisible();

    // Where the current painter's device (0, 0) lies on the surface.
    QPointF origineCalque() const { return m_origine; }
    // Moves the bounds last painted by `racine` and everything below it: a layer drawn again
    // elsewhere, so that a later change inside it damages where it shows now.
    static void deplacerBornes(RenduBoite& racine, QPointF delta);

    // A background: `zone` (device pixels of the current painter) is to be filled with the opaque
    // `couleur` before anything is painted over it. The fill waits until a box paints something of
    // its own, and leaves out what that box covers opaque first (a screen or a card with its own
    // opaque background). `racine`, if given, paints nothing of its own.
    void fondAPoser(const QRegion& zone, QColor couleur, const RenduBoite* racine = nullptr);
    // Fills what is left of the background if it is still waiting (at the end of the pass or layer).
    void poserFond();

    // Culling and bounds bookkeeping of RenduBoite::peindre.
    QRectF dommage() const { return m_dommage; }
    bool tout() const { return m_tout; }

private:
    friend class RenduBoite;
    static bool peintRienEnPropre(const RenduBoite& r);
    void dansCalque(QImage& calque, QPoint origine, const QRegion& zone, const std::function<void()>& f,
                    bool entier);
    struct FondEnAttente {
        QRegion zone;
        QColor couleur;
        const RenduBoite* racine;
        size_t niveau; // the painter it is for, in m_peintres
    };
    std::optional<FondEnAttente> m_fond;
    std::vector<QPainter*> m_peintres;
    double m_ratio;
    QRectF m_dommage;
    bool m_tout;
    int m_sousSale = 0;
    std::vector<QRectF> m_bornes;
    // Where the current painter's device (0, 0) lies on the surface: offscreen layers move it, so
    // that bounds and damage stay in the surface's device pixels.
    QPointF m_origine;
};

} // namespace moteur
