// Decorations drawn again from the cache: a box filled opaque has its inside filled and only its
// corners (and what lies outside it) blended from the rasterised image, pixel for pixel the same as
// the whole image blended, over any background and on either surface format.
#include "moteur/rendu/cache_decorations.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace moteur;

namespace {

// A background where every pixel differs from its neighbours, so that a corner blended over the
// wrong pixel, or not blended, shows.
QImage fondMotif(QSize taille, QImage::Format format) {
    QImage img(taille, format);
    for (int y = 0; y < taille.height(); ++y)
        for (int x = 0; x < taille.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * 5 + y * 11) % 256, (x * 13 + y) % 256));
    return img;
}

// The drawing as the cache made it before: the decoration rasterised whole into a transparent image,
// then blended whole at its place.
void peindreEnImageEntiere(QPainter& p, const DecorationBoite& d, const Rect& r, double s) {
    const Marges deb = d.debord();
    const int mg = int(std::ceil(deb.gauche * s)), mh = int(std::ceil(deb.haut * s));
    const int md = int(std::ceil(deb.droite * s)), mb = int(std::ceil(deb.bas * s));
    const int g = int(std::lround(r.gauche() * s)), h = int(std::lround(r.haut() * s));
    const int w = int(std::lround(r.droite() * s)) - g, ht = int(std::lround(r.bas() * s)) - h;
    QImage img(w + mg + md, ht + mh + mb, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHints(p.renderHints());
        ip.translate(mg, mh);
        ip.scale(s, s);
        d.peindre(ip, Rect{0, 0, w / s, ht / s});
    }
    p.save();
    p.setWorldTransform(QTransform());
    p.drawImage(QPoint(g - mg, h - mh), img);
    p.restore();
}

struct Cas {
    const char* nom;
    DecorationBoite deco;
    Rect boite; // logical, on whole device pixels at `ratio`
    double ratio;
    QRect couvert = {}; // device pixels said covered with the one opaque colour
};

DecorationBoite arrondie(Couleur c, Rayons r) {
    DecorationBoite d;
    d.couleur = c;
    d.rayons = r;
    return d;
}

std::vector<Cas> cas() {
    std::vector<Cas> v;
    v.push_back({"carte blanche",
                 arrondie(0xFFFFFFFF, Rayons::tous(16)),
                 {20, 10, 300, 200},
                 1,
                 QRect(20, 26, 300, 168)});
    v.push_back({"rayons inégaux",
                 arrondie(0xFFC0392B, {4, 16, 0, 30}),
                 {8, 12, 240, 160},
                 1.25,
                 QRect(10, 35, 300, 142)});
    // Beyond the size of one image kept whole: its corners come from a small image of the same card.
    v.push_back({"grande carte",
                 arrondie(0xFFFFFFFF, Rayons::tous(16)),
                 {10, 10, 380, 280},
                 2,
                 QRect(20, 52, 760, 496)});
    v.push_back({"pilule", arrondie(0xFF1F4FD1, Rayons::tous(999)), {10, 10, 120, 40}, 1.5});
    v.push_back({"rectangle plein", arrondie(0xFF2E7D32, {}), {5, 5, 100, 60}, 2, QRect(10, 10, 200, 120)});
    v.push_back({"translucide", arrondie(0x801F4FD1, Rayons::tous(10)), {10, 10, 120, 80}, 1});
    DecorationBoite bordee = arrondie(0xFFFFFFFF, Rayons::tous(12));
    bordee.bordure = Bordure::toutes(0xFF000000, 2);
    v.push_back({"bordée", bordee, {10, 10, 150, 90}, 1});
    DecorationBoite ombree = arrondie(0xFFFFFFFF, Rayons::tous(12));
    ombree.ombres = {{0x40000000, {0, 4}, 8, 0}};
    v.push_back({"ombrée", ombree, {32, 32, 152, 88}, 1.25});
    return v;
}

} // namespace

TEST(CacheDecorations, LeDessinRepriseEstCeluiDeLImageEntiere) {
    for (const Cas& c : cas()) {
        for (const auto format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
            SCOPED_TRACE(std::string(c.nom) + (format == QImage::Format_RGB32 ? " RGB32" : " ARGB32"));
            const QSize taille(int(std::ceil(400 * c.ratio)), int(std::ceil(300 * c.ratio)));
            QImage attendu = fondMotif(taille, format), obtenu = fondMotif(taille, format);
            {
                QPainter p(&attendu);
                p.setRenderHint(QPainter::Antialiasing);
                p.scale(c.ratio, c.ratio);
                peindreEnImageEntiere(p, c.deco, c.boite, c.ratio);
            }
            cacheDecorations::vider();
            // Twice: rasterised into the cache, then drawn again from it.
            for (int fois = 0; fois < 2; ++fois) {
                QImage surface = fondMotif(taille, format);
                {
                    QPainter p(&surface);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.scale(c.ratio, c.ratio);
                    ASSERT_TRUE(cacheDecorations::peindre(p, c.deco, c.boite));
                }
                obtenu = surface;
                EXPECT_EQ(obtenu, attendu) << "passage " << fois;
            }
            // What it says it covers (once drawn) is its colour, pixel for pixel: the whole of a plain
            // box, the band between the corners of a rounded one; nothing for the others.
            QPainter p(&obtenu);
            p.scale(c.ratio, c.ratio);
            const QRect couvert = cacheDecorations::couverture(p, c.deco, c.boite);
            p.end();
            EXPECT_EQ(couvert, c.couvert);
            int autres = 0;
            for (int y = couvert.top(); y <= couvert.bottom(); ++y)
                for (int x = couvert.left(); x <= couvert.right(); ++x)
                    autres += obtenu.pixel(x, y) != c.deco.couleur->argb;
            EXPECT_EQ(autres, 0);
        }
    }
}
