/*
 * Paints a box decoration in order: shadows, background fill, then border. The outline path comes
 * from the shape (circle, or rectangle with radii bounded by the size). Blurred shadows are
 * rasterised in device pixels by three box-blur passes over the alpha, tinted, and kept in a
 * process-wide cache shared under a mutex. When an opaque rectangular fill will cover pixels, the
 * shadow is not blitted there. The border is the area between the outer and inner paths, filled
 * once or split along corner diagonals when the sides differ in colour.
 */
#include "moteur/base/decoration.h"

#include "moteur/base/accrochage.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

namespace moteur {

Marges Bordure::largeurs() const {
    // A side that is not visible counts as width 0.
    auto l = [](const CoteBordure& c) { return c.visible() ? c.largeur : 0.0; };
    return {l(gauche), l(haut), l(droite), l(bas)};
}

Bordure Bordure::entiere(double r) const {
    Bordure b = *this;
    for (CoteBordure* c : {&b.gauche, &b.haut, &b.droite, &b.bas})
        c->largeur = epaisseurEntiere(c->largeur, r);
    return b;
}

Rayons Rayons::bornes(Taille t) const {
    // Radii are clamped to 0..half the smaller side. Example: 40×20 box, radius 15 gives 10. A
    // negative size bounds them at 0.
    const double m = std::max(0.0, std::min(t.largeur, t.hauteur) / 2);
    auto b = [m](double v) { return std::clamp(v, 0.0, m); };
    return {b(hautGauche), b(hautDroite), b(basDroite), b(basGauche)};
}

namespace {

// A rounded rectangle whose corners are elliptical arcs of radii (rx, ry) each.
QPainterPath cheminElliptique(const QRectF& r, const QSizeF hg, const QSizeF hd, const QSizeF bd,
                              const QSizeF bg) {
    QPainterPath p;
    const double g = r.left(), h = r.top(), d = r.right(), b = r.bottom();
    // The path starts after the top-left corner and runs top, right, bottom, left. Each arc uses
    // Qt's counter-clockwise degrees with a −90 sweep; an empty corner skips its arc, so the lines
    // meet at the corner.
    p.moveTo(g + hg.width(), h);
    p.lineTo(d - hd.width(), h);
    if (!hd.isEmpty()) p.arcTo(QRectF(d - 2 * hd.width(), h, 2 * hd.width(), 2 * hd.height()), 90, -90);
    p.lineTo(d, b - bd.height());
    if (!bd.isEmpty())
        p.arcTo(QRectF(d - 2 * bd.width(), b - 2 * bd.height(), 2 * bd.width(), 2 * bd.height()), 0, -90);
    p.lineTo(g + bg.width(), b);
    if (!bg.isEmpty()) p.arcTo(QRectF(g, b - 2 * bg.height(), 2 * bg.width(), 2 * bg.height()), 270, -90);
    p.lineTo(g, h + hg.height());
    if (!hg.isEmpty()) p.arcTo(QRectF(g, h, 2 * hg.width(), 2 * hg.height()), 180, -90);
    p.closeSubpath();
    return p;
}

QSizeF coin(double r) {
    // A non-positive radius gives an empty size, so no arc is drawn.
    return r > 0 ? QSizeF(r, r) : QSizeF(0, 0);
}
QSizeF coinInterieur(double r, double lx, double ly) {
    // Each axis loses the adjacent border's width. Example: radius 10, left 4, top 2 gives 6 × 8.
    return QSizeF(std::max(0.0, r - lx), std::max(0.0, r - ly));
}

// The box passes: each value becomes the mean, rounded down, of the 2 demi + 1 values centred on it
// along its row, or its column, of a w × h plane, the values beyond the edge counting as 0.
void passeLignes(const uint8_t* src, uint8_t* dst, int w, int h, int demi) {
    const int largeur = 2 * demi + 1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src + size_t(y) * w;
        uint8_t* d = dst + size_t(y) * w;
        int somme = 0;
        // The initial window covers x = 0..demi; the missing left half adds 0.
        for (int x = 0; x <= std::min(demi, w - 1); ++x)
            somme += s[x];
        for (int x = 0; x < w; ++x) {
            d[x] = uint8_t(somme / largeur);
            if (x + demi + 1 < w) somme += s[x + demi + 1];
            // Example: demi 1, row [3,6,9]: sums 9, 18, 15 over width 3 give [3,6,5].
            if (x - demi >= 0) somme -= s[x - demi];
        }
    }
}

// (The columns' running sums advance a whole row at a time, so that memory is read in order.)
void passeColonnes(const uint8_t* src, uint8_t* dst, int w, int h, int demi) {
    const int largeur = 2 * demi + 1;
    // One running sum per column, updated as the window moves down a row.
    std::vector<int> sommes(size_t(w), 0);
    const auto ajouter = [&](int y, int signe) {
        const uint8_t* s = src + size_t(y) * w;
        for (int x = 0; x < w; ++x)
            sommes[size_t(x)] += signe * s[x];
    };
    for (int y = 0; y <= std::min(demi, h - 1); ++y)
        ajouter(y, 1);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = dst + size_t(y) * w;
        for (int x = 0; x < w; ++x)
            d[x] = uint8_t(sommes[size_t(x)] / largeur);
        if (y + demi + 1 < h) ajouter(y + demi + 1, 1);
        if (y - demi >= 0) ajouter(y - demi, -1);
    }
}

// Three box blurs approximate a Gaussian of sigma = rayon / 2 (the CSS blur radius).
void flouter(QImage& img, double rayonPixels) {
    const double sigma = rayonPixels / 2;
    if (sigma <= 0) return;
    // The box width is sqrt(12σ²/n + 1) with n = 3 passes. Example: radius 8, σ = 4, sqrt(65) ≈
    // 8.06 gives 8, so demi = 4.
    const int boite = std::max(1, int(std::lround(std::sqrt(12 * sigma * sigma / 3 + 1))));
    const int demi = boite / 2;
    const int w = img.width(), h = img.height();
    std::vector<uint8_t> a(size_t(w) * h), tmp(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        auto* ligne = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = uint8_t(qAlpha(ligne[x]));
    }
    for (int k = 0; k < 3; ++k) {
        passeLignes(a.data(), tmp.data(), w, h, demi);
        passeColonnes(tmp.data(), a.data(), w, h, demi);
    }
    for (int y = 0; y < h; ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            ligne[x] = qRgba(0, 0, 0, a[size_t(y) * w + x]);
    }
}

QImage calculerOmbre(const QPainterPath& chemin, QSize taille, double flou, QRgb couleur) {
    QImage masque(taille, QImage::Format_ARGB32_Premultiplied);
    masque.fill(Qt::transparent);
    {
        QPainter mp(&masque);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.fillPath(chemin, Qt::black);
    }
    flouter(masque, flou);
    QImage teinte(masque.size(), QImage::Format_ARGB32_Premultiplied);
    teinte.fill(QColor::fromRgba(couleur));
    {
        QPainter tp(&teinte);
        // DestinationIn keeps the colour only where the mask has alpha, scaled by it.
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tp.drawImage(0, 0, masque);
    }
    return teinte;
}

// Blurred shadows already made, newest first: a box painted again at the same size and sub-pixel
// place (a dialog while its content changes, a card drawn again) reuses its shadow instead of
// blurring it anew. Bounded by pixel count.
class CacheOmbres {
public:
    QImage obtenir(const QPainterPath& chemin, QSize taille, double flou, QRgb couleur) {
        {
            std::lock_guard verrou(m_mutex);
            // A linear search under the lock; a hit is moved to the front so eviction takes the
            // least recently used entry.
            for (auto it = m_entrees.begin(); it != m_entrees.end(); ++it)
                if (it->taille == taille && it->flou == flou && it->couleur == couleur && it->chemin == chemin) {
                    m_entrees.splice(m_entrees.begin(), m_entrees, it);
                    return it->image;
                }
        }
        // The blur runs without the lock held.
        QImage image = calculerOmbre(chemin, taille, flou, couleur);
        const qint64 pixels = qint64(taille.width()) * taille.height();
        // An image over a quarter of the budget is returned without being stored. Example:
        // 2048×1200 = 2,457,600 > 2,097,152 pixels.
        if (pixels > kPixelsMax / 4) return image;
        std::lock_guard verrou(m_mutex);
        m_entrees.push_front({chemin, taille, flou, couleur, image});
        m_pixels += pixels;
        // Entries are dropped from the oldest end until both the pixel and entry limits hold.
        while (m_pixels > kPixelsMax || m_entrees.size() > kEntreesMax) {
            const Entree& d = m_entrees.back();
            m_pixels -= qint64(d.taille.width()) * d.taille.height();
            m_entrees.pop_back();
        }
        return image;
    }

private:
    static constexpr qint64 kPixelsMax = 8 * 1024 * 1024;
    static constexpr size_t kEntreesMax = 64;
    struct Entree {
        QPainterPath chemin;
        QSize taille;
        double flou;
        QRgb couleur;
        QImage image;
    };
    std::mutex m_mutex;
    std::list<Entree> m_entrees;
    qint64 m_pixels = 0;
};

QImage ombreFloutee(const QPainterPath& chemin, QSize taille, double flou, QRgb couleur) {
    // Allocated once on first use and shared by every call.
    static CacheOmbres* const cache = new CacheOmbres; // for the whole process, never destroyed
    return cache->obtenir(chemin, taille, flou, couleur);
}

// `plein`: device pixels that the box's own opaque background covers afterwards; the shadow is not
// blitted there (nothing of it could show).
void peindreOmbre(QPainter& p, const QPainterPath& forme, const OmbreBoite& o, const QRect& plein) {
    QPainterPath chemin = forme;
    if (o.etalement != 0) {
        const QRectF b = forme.boundingRect();
        // The spread scales the shape about its centre so each side moves out by `etalement`.
        // Example: width 100 with spread 10 gives sx = 1.2. The 1e-9 avoids division by zero for a
        // flat shape.
        const double sx = (b.width() + 2 * o.etalement) / std::max(1e-9, b.width());
        const double sy = (b.height() + 2 * o.etalement) / std::max(1e-9, b.height());
        QTransform t;
        t.translate(b.center().x(), b.center().y());
        t.scale(sx, sy);
        t.translate(-b.center().x(), -b.center().y());
        chemin = t.map(forme);
    }
    chemin.translate(o.decalage.dx, o.decalage.dy);
    if (o.flou <= 0) {
        // Without blur the shadow is filled directly under the current transform.
        p.fillPath(chemin, o.couleur.qt());
        return;
    }
    // The blurred shadow is rasterised in device pixels and drawn back untransformed.
    const QTransform dt = p.deviceTransform();
    // The linear scale is the square root of the area factor: a uniform 2× gives determinant 4,
    // hence 2, so the blur radius is measured in device pixels.
    const double echelle = std::sqrt(std::abs(dt.determinant()));
    const QPainterPath dev = dt.map(chemin);
    // Room for the blurred tail. Example: flou 4 at scale 2 gives ceil(12) + 2 = 14 pixels on each
    // side.
    const int marge = int(std::ceil(o.flou * echelle * 1.5)) + 2;
    const QRect bornes = dev.boundingRect().toAlignedRect().adjusted(-marge, -marge, marge, marge);
    // An empty area, or one wider or taller than 8192 device pixels, draws no shadow.
    if (bornes.isEmpty() || bornes.width() > 8192 || bornes.height() > 8192) return;
    const QPainterPath relatif = dev.translated(-bornes.topLeft());
    const QImage teinte = ombreFloutee(relatif, bornes.size(), o.flou * echelle, o.couleur.qt().rgba());
    p.save();
    p.resetTransform();
    // The image is already in device pixels, so it is drawn at identity without smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!bornes.intersects(plein)) {
        p.drawImage(bornes.topLeft(), teinte);
    } else {
        // The region difference splits the area into rectangles; each is drawn from the matching
        // part of the image.
        for (const QRect& z : QRegion(bornes) - QRegion(plein))
            p.drawImage(z.topLeft(), teinte, z.translated(-bornes.topLeft()));
    }
    p.restore();
}

// The whole device pixels that an antialiased fill of `boite` (a rectangle, rounded or not) paints
// with full coverage, under the painter's transform `t` (scale and translation only): the box less
// what its corners cut off, a corner of radius ρ leaving the square at its 45° point, ρ (1 − 1/√2) in
// from both sides, then one more device pixel in from every edge (curves are drawn as chords).
QRect pixelsPleins(const DecorationBoite& d, const Rect& boite, const QTransform& t) {
    const Rayons b = d.rayons.bornes(boite.taille());
    constexpr double k = 1 - 0.70710678118654752;
    const double g = std::max(b.hautGauche, b.basGauche) * k, h = std::max(b.hautGauche, b.hautDroite) * k;
    // The corner insets use the larger radius at each side's two ends, times 1 − 1/√2.
    const double dr = std::max(b.hautDroite, b.basDroite) * k, ba = std::max(b.basGauche, b.basDroite) * k;
    const QRectF r = t.mapRect(QRectF(QPointF(boite.gauche() + g, boite.haut() + h),
                                      QPointF(boite.droite() - dr, boite.bas() - ba)));
    // Example: scale 1, box 0..100, radius 10: insets of 2.93 give left ceil(2.93) + 1 = 4 and
    // right floor(97.07) − 1 = 96. The 1e-6 tolerance keeps integral edges from being lost to
    // rounding.
    const int x0 = int(std::ceil(r.left() - 1e-6)) + 1, y0 = int(std::ceil(r.top() - 1e-6)) + 1;
    const int x1 = int(std::floor(r.right() + 1e-6)) - 1, y1 = int(std::floor(r.bottom() + 1e-6)) - 1;
    return x1 > x0 && y1 > y0 ? QRect(x0, y0, x1 - x0, y1 - y0) : QRect();
}

} // namespace

QPainterPath cheminArrondi(const Rect& r, Rayons rayons) {
    // An empty rectangle has an empty outline.
    if (r.vide()) return {};
    const Rayons b = rayons.bornes(r.taille());
    if (b.nuls()) {
        QPainterPath p;
        p.addRect(r.qt());
        return p;
    }
    return cheminElliptique(r.qt(), coin(b.hautGauche), coin(b.hautDroite), coin(b.basDroite),
                            coin(b.basGauche));
}

QPainterPath DecorationBoite::contourDe(const Rect& boite) const {
    // A circle takes the smaller side as its diameter, centred in the box; the radii are ignored.
    if (forme == Forme::cercle) {
        const double d = std::min(boite.largeur, boite.hauteur);
        const Decalage c = boite.centre();
        QPainterPath p;
        if (d > 0) p.addEllipse(QPointF(c.dx, c.dy), d / 2, d / 2);
        return p;
    }
    return cheminArrondi(boite, rayons);
}

bool DecorationBoite::contient(const Rect& boite, Decalage point) const {
    // The bounding box is tested first; a rectangle with no radii needs nothing more.
    if (!boite.contient(point)) return false;
    if (forme == Forme::cercle) {
        const double d = std::min(boite.largeur, boite.hauteur);
        return (point - boite.centre()).longueur() <= d / 2;
    }
    if (rayons.nuls()) return true;
    return contourDe(boite).contains(point.qt());
}

Marges DecorationBoite::debord() const {
    Marges m;
    for (const OmbreBoite& o : ombres) {
        // The reach of each shadow is its spread plus 1.5 × blur, shifted by its offset. Example:
        // flou 4, dy 2 gives haut 4, bas 8, and 6 on the sides; each side keeps the largest over
        // all shadows.
        const double e = o.etalement + o.flou * 1.5;
        m.gauche = std::max(m.gauche, e - o.decalage.dx);
        m.droite = std::max(m.droite, e + o.decalage.dx);
        m.haut = std::max(m.haut, e - o.decalage.dy);
        m.bas = std::max(m.bas, e + o.decalage.dy);
    }
    return m;
}

void DecorationBoite::peindre(QPainter& p, const Rect& boite) const {
    if (boite.vide()) return;
    const QPainterPath exterieur = contourDe(boite);
    // Where the opaque background replaces every pixel, the shadows under it are not blitted.
    QRect plein;
    // Only an opaque rectangle painted at full opacity with source-over, under a transform with
    // positive scale and translation only, can hide the shadow; otherwise `plein` stays empty and
    // the shadow is drawn whole.
    if (!ombres.empty() && forme == Forme::rectangle && couleur && couleur->alpha() == 255 &&
        p.opacity() >= 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver) {
        const QTransform t = p.deviceTransform();
        if (t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0)
            plein = pixelsPleins(*this, boite, t);
    }
    for (const OmbreBoite& o : ombres)
        peindreOmbre(p, exterieur, o, plein);
    if (couleur && !couleur->transparente()) p.fillPath(exterieur, couleur->qt());
    if (!bordure) return;
    const Marges l = bordure->largeurs();
    if (l.nulles()) return;
    QPainterPath interieur;
    if (forme == Forme::cercle) {
        const double d = std::min(boite.largeur, boite.hauteur);
        // A circle's border uses the left width only.
        const double e = l.gauche;
        const Decalage c = boite.centre();
        if (d / 2 - e > 0) interieur.addEllipse(QPointF(c.dx, c.dy), d / 2 - e, d / 2 - e);
    } else {
        // Inner corners shrink by the adjacent widths, so the ring follows the outer curve.
        const Rect in = l.reduire(boite);
        if (!in.vide()) {
            const Rayons b = rayons.bornes(boite.taille());
            interieur = cheminElliptique(in.qt(), coinInterieur(b.hautGauche, l.gauche, l.haut),
                                         coinInterieur(b.hautDroite, l.droite, l.haut),
                                         coinInterieur(b.basDroite, l.droite, l.bas),
                                         coinInterieur(b.basGauche, l.gauche, l.bas));
        }
    }
    QPainterPath anneau = exterieur;
    anneau.addPath(interieur);
    // Odd-even filling keeps only the area between the two paths; with an empty inner path the
    // whole shape is filled.
    anneau.setFillRule(Qt::OddEvenFill);
    const Bordure& bo = *bordure;
    // When all four colours are equal, a single fill avoids seams where the sides meet.
    if (bo.gauche.couleur == bo.haut.couleur && bo.haut.couleur == bo.droite.couleur &&
        bo.droite.couleur == bo.bas.couleur) {
        p.fillPath(anneau, bo.haut.couleur.qt());
        return;
    }
    // Sides of different colours meet on the diagonals between outer and inner corners.
    const Rect in = l.reduire(boite);
    const QPointF eHG(boite.gauche(), boite.haut()), eHD(boite.droite(), boite.haut()),
        eBD(boite.droite(), boite.bas()), eBG(boite.gauche(), boite.bas());
    const QPointF iHG(in.gauche(), in.haut()), iHD(in.droite(), in.haut()), iBD(in.droite(), in.bas()),
        iBG(in.gauche(), in.bas());
    // Each side's trapezoid, outer edge to inner edge, is intersected with the ring, so
    // neighbouring colours meet on the corner diagonals; an invisible side paints nothing.
    auto cote = [&](const CoteBordure& c, std::initializer_list<QPointF> poly) {
        if (!c.visible()) return;
        QPainterPath zone;
        zone.addPolygon(QPolygonF(poly));
        zone.closeSubpath();
        p.fillPath(anneau.intersected(zone), c.couleur.qt());
    };
    cote(bo.haut, {eHG, eHD, iHD, iHG});
    cote(bo.droite, {eHD, eBD, iBD, iHD});
    cote(bo.bas, {eBD, eBG, iBG, iBD});
    cote(bo.gauche, {eBG, eHG, iHG, iBG});
}

} // namespace moteur
