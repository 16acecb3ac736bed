#include "moteur/rendu/cache_decorations.h"

#include "moteur/rendu/remplissage.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace moteur::cacheDecorations {

namespace {

constexpr size_t maxEntrees = 256;
constexpr int maxPixels = 512 * 512;

struct Ecrivain {
    std::string s;
    template <class T> void operator()(const T& v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); }
};

std::string cle(const DecorationBoite& d, int w, int h, double sx, double sy) {
    Ecrivain e;
    e(w), e(h), e(sx), e(sy), e(int(d.forme));
    e(d.couleur ? d.couleur->argb : 0u), e(bool(d.couleur));
    e(d.rayons.hautGauche), e(d.rayons.hautDroite), e(d.rayons.basDroite), e(d.rayons.basGauche);
    if (d.bordure)
        for (const CoteBordure* c :
             {&d.bordure->gauche, &d.bordure->haut, &d.bordure->droite, &d.bordure->bas})
            e(c->couleur.argb), e(c->largeur);
    for (const OmbreBoite& o : d.ombres)
        e(o.couleur.argb), e(o.decalage.dx), e(o.decalage.dy), e(o.flou), e(o.etalement);
    return e.s;
}

// The small image of an opaque rounded box (see Coins).
std::string cleCoins(const DecorationBoite& d, int w0, int h0, double sx, double sy) {
    return cle(d, w0, h0, sx, sy) + 'c';
}

// A rasterised decoration and how to draw it again: where it is one opaque colour (the inside of a
// box filled opaque, between its rounded corners) a plain fill, and only the rest (corners, shadows)
// blended from the image.
struct Entree {
    QImage image;
    QRgb plein = 0;
    std::vector<QRect> pleins;   // in the image's pixels, each all `plein`
    std::vector<QRect> melanges; // the rest of the image, drawn from it
    QRect milieu;                // the largest of `pleins`, painted before anything else
    bool coins = false;          // the small image of a rounded box (see Coins), checked
};

std::unordered_map<std::string, Entree>& entrees() {
    static std::unordered_map<std::string, Entree> m;
    return m;
}

// An opaque colour with nothing else than its fill on a rectangle: no border, no shadow.
bool rectangleOpaque(const DecorationBoite& d) {
    return d.forme == Forme::rectangle && d.couleur && d.couleur->alpha() == 255 && !d.bordure &&
           d.ombres.empty();
}

bool toutDeLaCouleur(const QImage& img, const QRect& r, QRgb c) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* ligne = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (ligne[x] != c) return false;
    }
    return true;
}

// The box (at `boite` in the image) split into its plain inside and what the corners leave around
// it, for an opaque fill with rounded corners of `k…` whole pixels; the split is kept only if the
// inside really holds the one colour in the image.
void decouper(Entree& e, const QRect& boite, int kHG, int kHD, int kBD, int kBG) {
    const QImage& img = e.image;
    const int haut = std::max(kHG, kHD), bas = std::max(kBD, kBG);
    const int G = boite.left(), D = boite.right() + 1, H = boite.top(), B = boite.bottom() + 1;
    if (haut + bas >= boite.height()) return;
    const QRect milieu(QPoint(G, H + haut), QPoint(D - 1, B - bas - 1));
    const QRect dessus(QPoint(G + kHG, H), QPoint(D - kHD - 1, H + haut - 1));
    const QRect dessous(QPoint(G + kBG, B - bas), QPoint(D - kBD - 1, B - 1));
    std::vector<QRect> pleins;
    for (const QRect& r : {dessus, milieu, dessous})
        if (r.isValid() && !r.isEmpty()) pleins.push_back(r);
    const QRgb c = img.pixel(milieu.topLeft());
    if (qAlpha(c) != 255) return;
    for (const QRect& r : pleins)
        if (!toutDeLaCouleur(img, r, c)) return;
    QRegion reste(img.rect());
    for (const QRect& r : pleins)
        reste -= r;
    e.plein = c;
    e.milieu = milieu;
    e.pleins = std::move(pleins);
    e.melanges.assign(reste.begin(), reste.end());
}

int coinEnPixels(double rayon, double echelle) {
    return rayon > 0 ? int(std::ceil(rayon * echelle)) : 0;
}

// An opaque rounded rectangle on whole pixels, of any size larger than its corners, drawn from one
// small image of the same decoration: the square of device pixels under each corner comes from that
// image (a corner's pixels depend on its radius alone), everything else is one plain fill.
struct Coins {
    int hg, hd, bd, bg;    // each corner's square, in device pixels
    int w0, h0;            // the small image's size
    int haut() const { return std::max(hg, hd); }
    int bas() const { return std::max(bg, bd); }
};

std::optional<Coins> coinsDe(const DecorationBoite& d, int w, int h, double sx, double sy) {
    if (!rectangleOpaque(d) || d.rayons.nuls()) return std::nullopt;
    const double e = std::max(sx, sy);
    const Rayons& r = d.rayons;
    Coins c{coinEnPixels(r.hautGauche, e), coinEnPixels(r.hautDroite, e), coinEnPixels(r.basDroite, e),
            coinEnPixels(r.basGauche, e), 0, 0};
    c.w0 = std::max(c.hg, c.bg) + std::max(c.hd, c.bd) + 2;
    c.h0 = c.haut() + c.bas() + 2;
    // The radii must hold as given, in the box and in the small image alike.
    if (w < c.w0 || h < c.h0 || r.bornes(Taille{w / sx, h / sy}) != r || r.bornes(Taille{c.w0 / sx, c.h0 / sy}) != r)
        return std::nullopt;
    return c;
}

// The four corner squares of a `w` × `h` box at (0, 0), and where each lies in the small image.
std::array<std::pair<QRect, QPoint>, 4> carresDesCoins(const Coins& c, int w, int h) {
    return {{{QRect(0, 0, c.hg, c.hg), QPoint(0, 0)},
             {QRect(w - c.hd, 0, c.hd, c.hd), QPoint(c.w0 - c.hd, 0)},
             {QRect(w - c.bd, h - c.bd, c.bd, c.bd), QPoint(c.w0 - c.bd, c.h0 - c.bd)},
             {QRect(0, h - c.bg, c.bg, c.bg), QPoint(0, c.h0 - c.bg)}}};
}

// The checked small image of `d` for `c`, made the first time.
const Entree* entreeCoins(const QPainter& p, const DecorationBoite& d, const Coins& c, double sx, double sy,
                          bool creer) {
    auto& m = entrees();
    const std::string k = cleCoins(d, c.w0, c.h0, sx, sy);
    auto it = m.find(k);
    if (it == m.end()) {
        if (!creer) return nullptr;
        if (m.size() >= maxEntrees) m.clear();
        Entree e;
        e.image = QImage(c.w0, c.h0, QImage::Format_ARGB32_Premultiplied);
        e.image.fill(Qt::transparent);
        {
            QPainter ip(&e.image);
            ip.setRenderHints(p.renderHints());
            ip.scale(sx, sy);
            d.peindre(ip, Rect{0, 0, c.w0 / sx, c.h0 / sy});
        }
        // Kept for plain fills only if everything but the corner squares really is one opaque colour.
        e.plein = e.image.pixel(std::max(c.hg, c.bg), c.haut());
        QRegion reste(e.image.rect());
        for (const auto& [carre, source] : carresDesCoins(c, c.w0, c.h0))
            reste -= carre;
        e.coins = qAlpha(e.plein) == 255 &&
                  std::all_of(reste.begin(), reste.end(), [&](const QRect& r) { return toutDeLaCouleur(e.image, r, e.plein); });
        it = m.emplace(k, std::move(e)).first;
    }
    return it->second.coins ? &it->second : nullptr;
}

} // namespace

namespace {
// The device pixels of `r` when the painter keeps axes and `r` lies on whole device pixels.
std::optional<QRect> surLaGrille(const QPainter& p, const Rect& r) {
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) return std::nullopt;
    const double sx = t.m11(), sy = t.m22();
    const double gx = r.gauche() * sx + t.dx(), hy = r.haut() * sy + t.dy();
    const int g = int(std::lround(gx)), h = int(std::lround(hy));
    const int w = int(std::lround(r.droite() * sx + t.dx())) - g,
              ht = int(std::lround(r.bas() * sy + t.dy())) - h;
    if (std::abs(gx - g) > 1e-6 || std::abs(hy - h) > 1e-6 || w <= 0 || ht <= 0) return std::nullopt;
    return QRect(g, h, w, ht);
}

// Blending an opaque pixel leaves that pixel: what is one opaque colour can be filled instead.
bool remplissable(const QPainter& p) {
    return p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() >= 1;
}
} // namespace

QRect couverture(const QPainter& p, const DecorationBoite& d, const Rect& r) {
    if (!remplissable(p) || !rectangleOpaque(d)) return {};
    const std::optional<QRect> grille = surLaGrille(p, r);
    if (!grille || d.rayons.nuls()) return grille.value_or(QRect());
    // Rounded: the band between the corners, once the image has been made and checked.
    const QTransform t = p.deviceTransform();
    if (const auto c = coinsDe(d, grille->width(), grille->height(), t.m11(), t.m22())) {
        if (!entreeCoins(p, d, *c, t.m11(), t.m22(), false)) return {};
        return QRect(grille->x(), grille->y() + c->haut(), grille->width(), grille->height() - c->haut() - c->bas());
    }
    const auto it = entrees().find(cle(d, grille->width(), grille->height(), t.m11(), t.m22()));
    if (it == entrees().end() || it->second.pleins.empty()) return {};
    return it->second.milieu.translated(grille->topLeft());
}

bool peindre(QPainter& p, const DecorationBoite& d, const Rect& r, const QRegion& dessous) {
    // Off the pixel grid (not snapped): painted directly.
    const std::optional<QRect> grille = surLaGrille(p, r);
    if (!grille) return false;
    const QTransform t = p.deviceTransform();
    const double sx = t.m11(), sy = t.m22();
    const int g = grille->x(), h = grille->y(), w = grille->width(), ht = grille->height();
    const bool remplir = remplissable(p);
    if (remplir && rectangleOpaque(d) && d.rayons.nuls()) {
        // One colour over whole pixels: a fill.
        p.save();
        p.setWorldTransform(QTransform());
        const QRect plein(g, h, w, ht);
        if (dessous.intersects(plein)) {
            for (const QRect& z : QRegion(plein) - dessous)
                remplirPixels(p, z, d.couleur->qt());
        } else {
            remplirPixels(p, plein, d.couleur->qt());
        }
        p.restore();
        return true;
    }
    if (const auto c = remplir ? coinsDe(d, w, ht, sx, sy) : std::nullopt) {
        const Entree* e = entreeCoins(p, d, *c, sx, sy, true);
        if (!e) return false;
        p.save();
        p.setWorldTransform(QTransform());
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const auto carres = carresDesCoins(*c, w, ht);
        QRegion plein(QRect(g, h, w, ht));
        for (const auto& [carre, source] : carres)
            plein -= carre.translated(g, h);
        for (const QRect& z : plein)
            remplirPixels(p, z, QColor::fromRgb(e->plein));
        for (const auto& [carre, source] : carres)
            p.drawImage(carre.topLeft() + QPoint(g, h), e->image, QRect(source, carre.size()));
        p.restore();
        return true;
    }
    const Marges deb = d.debord();
    const int mg = int(std::ceil(deb.gauche * sx)), mh = int(std::ceil(deb.haut * sy));
    const int md = int(std::ceil(deb.droite * sx)), mb = int(std::ceil(deb.bas * sy));
    const int W = w + mg + md, H = ht + mh + mb;
    if (W * H > maxPixels) return false;
    const std::string k = cle(d, w, ht, sx, sy);
    auto& m = entrees();
    auto it = m.find(k);
    if (it == m.end()) {
        if (m.size() >= maxEntrees) m.clear();
        Entree e;
        e.image = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
        e.image.fill(Qt::transparent);
        {
            QPainter ip(&e.image);
            ip.setRenderHints(p.renderHints());
            ip.translate(mg, mh);
            ip.scale(sx, sy);
            d.peindre(ip, Rect{0, 0, w / sx, ht / sy});
        }
        if (rectangleOpaque(d)) {
            const Rayons b = d.rayons.bornes(Taille{w / sx, ht / sy});
            decouper(e, QRect(mg, mh, w, ht), coinEnPixels(b.hautGauche, std::max(sx, sy)),
                     coinEnPixels(b.hautDroite, std::max(sx, sy)),
                     coinEnPixels(b.basDroite, std::max(sx, sy)),
                     coinEnPixels(b.basGauche, std::max(sx, sy)));
        }
        it = m.emplace(k, std::move(e)).first;
    }
    const Entree& e = it->second;
    const QPoint origine(g - mg, h - mh);
    p.save();
    p.setWorldTransform(QTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (e.pleins.empty() || !remplir) {
        p.drawImage(origine, e.image);
    } else {
        const QColor plein = QColor::fromRgb(e.plein);
        for (const QRect& r : e.pleins)
            remplirPixels(p, r.translated(origine), plein);
        for (const QRect& r : e.melanges)
            p.drawImage(r.topLeft() + origine, e.image, r);
    }
    p.restore();
    return true;
}

void vider() {
    entrees().clear();
}
size_t taille() {
    return entrees().size();
}

} // namespace moteur::cacheDecorations
