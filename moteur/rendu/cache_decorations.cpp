#include "moteur/rendu/cache_decorations.h"

#include <QPainter>
#include <cmath>
#include <unordered_map>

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

std::unordered_map<std::string, QImage>& entrees() {
    static std::unordered_map<std::string, QImage> m;
    return m;
}

} // namespace

bool peindre(QPainter& p, const DecorationBoite& d, const Rect& r) {
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) return false;
    const double sx = t.m11(), sy = t.m22();
    const double gx = r.gauche() * sx + t.dx(), hy = r.haut() * sy + t.dy();
    const int g = int(std::lround(gx)), h = int(std::lround(hy));
    const int w = int(std::lround(r.droite() * sx + t.dx())) - g,
              ht = int(std::lround(r.bas() * sy + t.dy())) - h;
    // Off the pixel grid (not snapped): painted directly.
    if (std::abs(gx - g) > 1e-6 || std::abs(hy - h) > 1e-6 || w <= 0 || ht <= 0) return false;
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
        QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHints(p.renderHints());
            ip.translate(mg, mh);
            ip.scale(sx, sy);
            d.peindre(ip, Rect{0, 0, w / sx, ht / sy});
        }
        it = m.emplace(k, std::move(img)).first;
    }
    p.save();
    p.setWorldTransform(QTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPoint(g - mg, h - mh), it->second);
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
