// Painting at device pixel ratios 1, 1.25, 1.5 and 2, read back pixel by pixel: snapped edges,
// borders on whole device pixels, corner radii, circles, shadows, opacity layers, clips,
// transforms, paths, dashes, SVG and raster images.
#include "moteur/base/chemin.h"
#include "moteur/elements/images.h"
#include "moteur/elements/frontiere.h"
#include "moteur/elements/pile.h"
#include "moteur/essai/releve.h"
#include "moteur/essai/testeur.h"
#include "moteur/rendu/cache_decorations.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/remplissage.h"
#include "outils.h"

#include <QBuffer>
#include <QFile>
#include <QPainterPath>
#include <QRegion>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;

namespace {
const QColor blancPeinture(255, 255, 255);
const QColor noir(0, 0, 0);
const QColor rouge(255, 0, 0);

PtrElement place(double g, double h, double l, double ha, PtrElement e) {
    return cree<Pile>(
        Enfants{cree<Positionne>(Bords{.gauche = g, .haut = h, .largeur = l, .hauteur = ha}, std::move(e))});
}
PtrElement fond(Couleur c, std::optional<Bordure> b = {}, Rayons r = {}, Forme f = Forme::rectangle) {
    DecorationBoite d;
    d.couleur = c;
    d.bordure = b;
    d.rayons = r;
    d.forme = f;
    return cree<BoiteDecoree>(d);
}
int px(double v, double r) {
    return int(std::floor(v * r + 0.5));
}
} // namespace

class Ratio : public ::testing::TestWithParam<double> {};

// Each edge lands on the nearest device-pixel line (halves going up), on its own.
TEST_P(Ratio, LesBordsTombentSurLesPixels) {
    const double r = GetParam();
    Testeur t({60, 30}, r);
    t.monter(place(10.3, 2.2, 10.3, 7.1, fond(0xFFFF0000)));
    const int g = px(10.3, r), d = px(20.6, r), h = px(2.2, r), b = px(9.3, r);
    const int y = (h + b) / 2, x = (g + d) / 2;
    EXPECT_EQ(t.pixel(g, y), rouge) << "gauche " << g;
    EXPECT_EQ(t.pixel(g - 1, y), blancPeinture);
    EXPECT_EQ(t.pixel(d - 1, y), rouge) << "droite " << d;
    EXPECT_EQ(t.pixel(d, y), blancPeinture);
    EXPECT_EQ(t.pixel(x, h), rouge);
    EXPECT_EQ(t.pixel(x, h - 1), blancPeinture);
    EXPECT_EQ(t.pixel(x, b - 1), rouge);
    EXPECT_EQ(t.pixel(x, b), blancPeinture);
}

// Rounded ends stay inside the box; a radius above half a side is clamped to it.
TEST_P(Ratio, RayonsBornesEtCercles) {
    const double r = GetParam();
    Testeur t({100, 50}, r);
    t.monter(place(0, 0, 80, 40, fond(0xFF000000, {}, Rayons::tous(999))));
    EXPECT_EQ(t.pixelLogique(1, 1), blancPeinture);
    EXPECT_EQ(t.pixelLogique(79, 39), blancPeinture);
    EXPECT_EQ(t.pixelLogique(40, 1), noir); // the flat top between the two half circles
    EXPECT_EQ(t.pixelLogique(2, 20), noir); // the leftmost point of the left half circle
    t.monter(place(0, 0, 80, 40, fond(0xFF000000, {}, Rayons{.hautGauche = 10})));
    EXPECT_EQ(t.pixelLogique(1, 1), blancPeinture);
    EXPECT_EQ(t.pixelLogique(79, 1), noir);
    EXPECT_EQ(t.pixelLogique(1, 39), noir);
    t.monter(place(0, 0, 60, 40, fond(0xFF000000, {}, {}, Forme::cercle)));
    EXPECT_EQ(t.pixelLogique(5, 20), blancPeinture);
    EXPECT_EQ(t.pixelLogique(30, 20), noir);
    EXPECT_EQ(t.pixelLogique(30, 2), noir);
}

INSTANTIATE_TEST_SUITE_P(Ratios, Ratio, ::testing::Values(1.0, 1.25, 1.5, 2.0));

namespace {
struct CasBordure {
    double largeur, ratio;
    int pixels; // device pixels of border on the left side
};
} // namespace

class Bordures : public ::testing::TestWithParam<CasBordure> {};

TEST_P(Bordures, EpaisseurEnPixelsEntiers) {
    const auto& c = GetParam();
    Testeur t({60, 60}, c.ratio);
    t.monter(place(4, 4, 40, 40, fond(0xFFFFFFFF, Bordure::toutes(0xFF000000, c.largeur))));
    const int g = px(4, c.ratio), y = px(24, c.ratio);
    int sombres = 0;
    for (int x = g; x < g + 10; ++x)
        if (t.pixel(x, y).lightness() < 128) ++sombres;
    EXPECT_EQ(sombres, c.pixels);
    EXPECT_EQ(t.pixel(g, y), noir);
    EXPECT_EQ(t.pixel(g + c.pixels, y), blancPeinture) << "no grey fringe inside the border";
}

INSTANTIATE_TEST_SUITE_P(Largeurs, Bordures,
                         ::testing::Values(CasBordure{1.5, 1, 1}, CasBordure{2, 1.5, 3},
                                           CasBordure{0.3, 2, 1}, CasBordure{1, 1.25, 1},
                                           CasBordure{2, 1.25, 2}, CasBordure{1, 2, 2}, CasBordure{3, 1, 3}));

TEST(PeintureBoites, BorduresParCote) {
    Testeur t({60, 60}, 1);
    Bordure b;
    b.gauche = {0xFFFF0000, 1};
    b.haut = {0xFF0000FF, 3};
    t.monter(place(10, 10, 30, 30, fond(0xFFFFFFFF, b)));
    EXPECT_EQ(t.pixel(10, 25), rouge);
    EXPECT_EQ(t.pixel(11, 25), blancPeinture);
    for (int y = 10; y < 13; ++y)
        EXPECT_EQ(t.pixel(25, y), QColor(0, 0, 255));
    EXPECT_EQ(t.pixel(25, 13), blancPeinture);
    EXPECT_EQ(t.pixel(39, 25), blancPeinture); // no right side
}

TEST(PeintureBoites, OmbresDuresEtFloues) {
    Testeur t({100, 100}, 1);
    DecorationBoite d;
    d.couleur = 0xFFFFFFFF;
    d.ombres = {OmbreBoite{0xFF10204F, {3, 3}, 0, 0}};
    t.monter(place(10, 10, 40, 40, cree<BoiteDecoree>(d)));
    EXPECT_EQ(t.pixel(51, 30), QColor(0x10, 0x20, 0x4F)); // in the hard shadow, right of the box
    EXPECT_EQ(t.pixel(30, 30), blancPeinture);
    EXPECT_EQ(t.pixel(54, 30), blancPeinture);
    d.ombres = {OmbreBoite{0xFF000000, {0, 0}, 10, 0}};
    t.monter(place(30, 30, 40, 40, cree<BoiteDecoree>(d)));
    const QColor pres = t.pixel(28, 50), loin = t.pixel(5, 50);
    EXPECT_LT(pres.lightness(), 250);
    EXPECT_GT(pres.lightness(), 5);
    EXPECT_EQ(loin, blancPeinture);
}

// A blurred shadow made once is drawn again when the same box is painted again; another colour,
// size or sub-pixel place of the box never takes it.
TEST(PeintureBoites, UneOmbreFloueRepeinteEstLaMemeEtSeulementElle) {
    const auto image = [](Rect r, Couleur couleur) {
        QImage surface(120, 120, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::white);
        QPainter p(&surface);
        DecorationBoite d;
        d.couleur = 0xFFFFFFFF;
        d.ombres = {OmbreBoite{couleur, {2, 4}, 12, 0}};
        d.peindre(p, r);
        p.end();
        return surface;
    };
    const QImage premiere = image({30, 30, 50, 40}, 0x80000000);
    EXPECT_EQ(image({30, 30, 50, 40}, 0x80000000), premiere);
    for (const auto& [r, couleur] : {std::pair{Rect{30, 30, 50, 40}, Couleur(0x80FF0000)},
                                    std::pair{Rect{30, 30, 52, 40}, Couleur(0x80000000)},
                                    std::pair{Rect{30.5, 30, 50, 40}, Couleur(0x80000000)}}) {
        EXPECT_NE(image(r, couleur), premiere);
    }
    // A box moved by whole pixels draws the same shadow, moved.
    const QImage deplacee = image({40, 35, 50, 40}, 0x80000000);
    EXPECT_EQ(deplacee.copy(10, 5, 110, 115), premiere.copy(0, 0, 110, 115));
}

// The blurred shadow's falloff, to the value, along a row and a column through a box's shadow: three
// box passes each way, the edge of the image counting as empty (the values were read from the blur as
// first written, one pass a pixel at a time).
TEST(PeintureBoites, UneOmbreFloueDecroitCommeTroisPassesDeBoite) {
    QImage surface(100, 100, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::white);
    {
        QPainter p(&surface);
        DecorationBoite d;
        d.couleur = 0xFFFFFFFF;
        d.ombres = {OmbreBoite{0xFF000000, {0, 0}, 10, 0}};
        d.peindre(p, Rect{30, 40, 40, 20});
    }
    std::vector<int> ligne, colonne;
    for (int i = 14; i <= 32; ++i) {
        ligne.push_back(qRed(surface.pixel(i, 50)));
        colonne.push_back(qRed(surface.pixel(50, i + 10)));
    }
    // (The box covers its shadow from 30 on, and from 40 down.)
    EXPECT_EQ(ligne, (std::vector<int>{255, 255, 255, 254, 253, 250, 247, 242, 235, 227, 218, 206, 193, 178, 163,
                                       147, 255, 255, 255}));
    EXPECT_EQ(colonne, (std::vector<int>{255, 255, 255, 254, 252, 249, 245, 240, 233, 224, 214, 201, 187, 171, 155,
                                         138, 255, 255, 255}));
}

// A box over its own shadows: where its background covers them, the frame is the same, pixel for
// pixel, as shadows drawn whole under a fill of the box's outline, at every ratio, place, corner and
// painter state (a translucent background or painter lets the shadows show through).
TEST(PeintureBoites, SousUnFondOpaqueLesOmbresDonnentLesMemesPixels) {
    struct Cas {
        double ratio;
        Rect boite;
        Rayons rayons;
        Couleur couleur;
        double opacite;
    };
    const std::vector<OmbreBoite> ombres{OmbreBoite{0x30000000, {0, 8}, 24, 0},
                                         OmbreBoite{0x50102040, {-3, 2}, 6, 2}};
    for (const Cas& c : {Cas{1, {20, 20, 120, 90}, Rayons::tous(16), 0xFFFFFFFF, 1},
                         Cas{1.25, {20, 20, 120, 90}, Rayons::tous(16), 0xFFFFFFFF, 1},
                         Cas{1.5, {20.4, 19.6, 119.8, 90.2}, Rayons::tous(16), 0xFFF4F1EA, 1},
                         Cas{2, {21, 18, 60, 90}, Rayons{40, 0, 8, 120}, 0xFFFFFFFF, 1},
                         Cas{1.25, {20, 20, 120, 90}, Rayons::tous(0), 0xFF204060, 1},
                         Cas{1.25, {20, 20, 120, 90}, Rayons::tous(16), 0xE0FFFFFF, 1},
                         Cas{1.25, {20, 20, 120, 90}, Rayons::tous(16), 0xFFFFFFFF, 0.6}}) {
        SCOPED_TRACE(testing::Message() << "r = " << c.ratio << ", boite " << c.boite.x << "," << c.boite.y
                                        << " " << c.boite.largeur << "x" << c.boite.hauteur);
        const auto image = [&](bool entieres) {
            QImage surface(int(180 * c.ratio), int(150 * c.ratio), QImage::Format_ARGB32_Premultiplied);
            // A background that is not flat: a shadow missing anywhere shows.
            for (int y = 0; y < surface.height(); ++y)
                for (int x = 0; x < surface.width(); ++x)
                    surface.setPixel(x, y, qRgb(255 - x % 97, 200 + y % 50, 90 + (x * y) % 160));
            QPainter p(&surface);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(c.opacite);
            p.setWorldTransform(QTransform::fromScale(c.ratio, c.ratio));
            DecorationBoite d;
            d.couleur = c.couleur;
            d.rayons = c.rayons;
            d.ombres = ombres;
            if (!entieres) {
                d.peindre(p, c.boite);
            } else {
                // The shadows alone (a box without a background), then the background over them.
                DecorationBoite seules = d;
                seules.couleur.reset();
                seules.peindre(p, c.boite);
                p.fillPath(d.contourDe(c.boite), d.couleur->qt());
            }
            p.end();
            return surface;
        };
        EXPECT_EQ(image(false), image(true));
    }
}

// A translucent rectangle filled in bands on the painting thread gives the pixels of Qt's own fill
// (exactly its pixels on the device-pixel grid): tall and short, on and off the grid, with and without
// antialiasing, under a clip of one rectangle or of several, at a painter opacity, and an opaque colour.
TEST(PeintureBoites, UnRemplissageTranslucideDonneLesPixelsDeQt) {
    struct Cas {
        double ratio;
        QRectF rect;
        QColor couleur;
        bool lisse;
        int decoupe; // 0: none, 1: one rectangle, 2: two rectangles
        double opacite;
    };
    const QColor voile(0, 0, 0, 102);
    for (const Cas& c :
         {Cas{1.25, {0, 0, 400, 300}, voile, true, 0, 1}, Cas{1, {3, 7, 211, 250}, voile, true, 1, 1},
          Cas{1.5, {10.2, 3.3, 200.1, 250.7}, voile, true, 0, 1},
          Cas{1.5, {10.2, 3.3, 200.1, 250.7}, voile, false, 0, 1},
          Cas{1.25, {8, 8, 300, 240}, QColor(20, 120, 220, 200), true, 2, 1},
          Cas{2, {0, 0, 160, 140}, QColor(255, 255, 255, 31), false, 1, 0.6},
          Cas{1.25, {4, 4, 120, 30}, voile, true, 0, 1},
          Cas{1.25, {4, 4, 300, 260}, QColor(10, 200, 90), true, 0, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << "r = " << c.ratio << ", " << c.rect.x() << "," << c.rect.y() << " " << c.rect.width()
                     << "x" << c.rect.height() << ", lisse " << c.lisse << ", decoupe " << c.decoupe);
        const auto image = [&](bool parBandes) {
            QImage surface(420, 360, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < surface.height(); ++y)
                for (int x = 0; x < surface.width(); ++x)
                    surface.setPixel(x, y, qRgba(x % 256, (3 * y) % 256, (x + y) % 256, 255));
            QPainter p(&surface);
            // Qt's fill, without antialiasing on whole device pixels: exactly those pixels.
            const QRectF d = QTransform::fromScale(c.ratio, c.ratio).mapRect(c.rect);
            p.setRenderHint(QPainter::Antialiasing, c.lisse && (parBandes || d != QRectF(d.toRect())));
            if (c.decoupe == 1) p.setClipRect(QRect(20, 30, 300, 280));
            if (c.decoupe == 2) p.setClipRegion(QRegion(0, 0, 150, 360) + QRegion(200, 100, 220, 120));
            p.setOpacity(c.opacite);
            p.setWorldTransform(QTransform::fromScale(c.ratio, c.ratio));
            if (parBandes)
                remplirRectangle(p, c.rect, c.couleur);
            else
                p.fillRect(c.rect, c.couleur);
            p.end();
            return surface;
        };
        EXPECT_EQ(image(true), image(false));
    }
}

// Fills on whole device pixels give exactly those pixels, whatever the clip and however the area is
// split: a part repainted under the damage's clip, or a background left out where boxes cover it
// opaque, must match the frame painted whole. Qt's antialiased fill draws such a rectangle as a
// thick line and can leave an edge pixel a unit off (a 1614 × 198 fill under a 730 × 76 clip did, on
// the clip's last column: a board's header repainted when its clock text changed width at r = 1.5).
TEST(PeintureBoites, UnRemplissageSurLaGrilleDonneExactementSesPixels) {
    const QColor nuit(16, 32, 79);
    const QRect surfaceEntiere(0, 0, 1614, 1200);
    const QRect decoupe(242, 22, 730, 76);
    // Cards painted opaque over the background, which leaves them out.
    const QRegion cartes = QRegion(24, 198, 510, 327) + QRegion(24, 543, 510, 276) + QRegion(24, 837, 510, 252);
    DecorationBoite unie;
    unie.couleur = Couleur(nuit.rgba());
    struct Cas {
        const char* nom;
        double ratio;
        std::function<void(QPainter&)> peindre;
        QRegion attendu;
    };
    const std::vector<Cas> cas{
        {"décoration unie autour des cartes", 1.5,
         [&](QPainter& p) { ASSERT_TRUE(cacheDecorations::peindre(p, unie, {0, 0, 1076, 800}, cartes)); },
         (QRegion(surfaceEntiere) - cartes) & decoupe},
        {"rectangle opaque, r = 1", 1, [&](QPainter& p) { remplirRectangle(p, QRectF(0, 0, 1614, 198), nuit); },
         QRegion(0, 0, 1614, 198) & decoupe},
        {"rectangle opaque, r = 1.5", 1.5, [&](QPainter& p) { remplirRectangle(p, QRectF(0, 0, 1076, 132), nuit); },
         QRegion(0, 0, 1614, 198) & decoupe},
        {"rectangle opaque en mode source", 1.5,
         [&](QPainter& p) {
             p.setCompositionMode(QPainter::CompositionMode_Source);
             remplirRectangle(p, QRectF(0, 0, 1076, 132), nuit);
         },
         QRegion(0, 0, 1614, 198) & decoupe},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        cacheDecorations::vider();
        QImage surface(surfaceEntiere.size(), QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::white);
        {
            // As a repaint pass sets its painter up.
            QPainter p(&surface);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setClipRegion(decoupe);
            p.setWorldTransform(QTransform::fromScale(c.ratio, c.ratio));
            c.peindre(p);
        }
        QImage attendue(surface.size(), QImage::Format_ARGB32_Premultiplied);
        attendue.fill(Qt::white);
        for (const QRect& r : c.attendu)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(attendue.scanLine(y)) + r.left(), r.width(), nuit.rgba());
        EXPECT_EQ(pixelsDifferents(surface, attendue), 0);
    }
}

namespace {
struct CasOpacite {
    double opacite;
    int alpha;
    bool calque;
};
} // namespace

class Opacites : public ::testing::TestWithParam<CasOpacite> {};

TEST_P(Opacites, CalqueSeulementEntreLesExtremes) {
    const auto& c = GetParam();
    Testeur t({40, 40}, 1.5);
    t.monter(cree<Opacite>(c.opacite, place(0, 0, 20, 20, fond(0xFFFF0000)), "o"));
    auto* o = static_cast<RenduOpacite*>(t.renduDe(t.parCle("o")));
    EXPECT_EQ(o->alpha(), c.alpha);
    EXPECT_EQ(o->aUnCalque(), c.calque);
    const QColor p = t.pixelLogique(10, 10);
    EXPECT_EQ(p.red(), 255);
    EXPECT_NEAR(p.green(), 255 - c.alpha, 1);
}

INSTANTIATE_TEST_SUITE_P(Valeurs, Opacites,
                         ::testing::Values(CasOpacite{0.5, 128, true}, CasOpacite{0, 0, false},
                                           CasOpacite{1, 255, false}, CasOpacite{1.7, 255, false},
                                           CasOpacite{-1, 0, false}, CasOpacite{0.2, 51, true}));

// A shadow reaching past its box under a group opacity shows from the first frame on, as in a frame
// painted again from scratch: the layer holds what the children paint, not only the box or what they
// painted the frame before. Also inside a repaint boundary's own layer, placed away from the origin.
TEST(PeintureBoites, UneOmbreSousUneOpaciteParaitDesLaPremiereImage) {
    for (const double r : {1.0, 1.5})
        for (const bool dansFrontiere : {false, true}) {
            SCOPED_TRACE(testing::Message() << "r = " << r << (dansFrontiere ? ", dans une frontière" : ""));
            DecorationBoite d;
            d.couleur = 0xFFFFFF00;
            d.ombres = {OmbreBoite{0xFF000000, {4, 4}, 0, 0}};
            // The box lies at (30, 30), 40 × 20; the boundary, when there is one, 10 px around it.
            PtrElement bouton = cree<Rembourrage>(Marges::toutes(10), cree<Opacite>(0.5, cree<BoiteDecoree>(d)));
            if (dansFrontiere) bouton = cree<FrontierePeinture>(bouton);
            Testeur t({100, 100}, r);
            t.monter(place(20, 20, 60, 40, bouton));
            // Right of the box and below it, in the shadow: black at half over white.
            for (const auto& [x, y] : {std::pair{72, 40}, std::pair{50, 52}}) {
                const QColor c = t.pixelLogique(x, y);
                EXPECT_NEAR(c.red(), 127, 2) << x << ", " << y;
            }
            EXPECT_TRUE(comparerSansCaches(t).egales());
        }
}

TEST(PeintureBoites, DecoupeEtTransformations) {
    Testeur t({100, 100}, 1.25);
    t.monter(
        place(0, 0, 50, 50,
              cree<Decoupe>(cree<BoiteLimitee>(
                  infini, infini, cree<Aligner>(Alignement::hautGauche(), boite(100, 100, 0xFFFF0000))))));
    EXPECT_EQ(t.pixelLogique(40, 40), rouge);
    EXPECT_EQ(t.pixelLogique(60, 10), blancPeinture);
    // A 40 × 10 bar turned a quarter about its centre stands upright.
    t.monter(place(30, 45, 40, 10, Transformation::rotation(90, {20, 5}, fond(0xFF000000))));
    EXPECT_EQ(t.pixelLogique(50, 32), noir);
    EXPECT_EQ(t.pixelLogique(35, 50), blancPeinture);
}

namespace {
class Anneau : public Peintre {
public:
    explicit Anneau(Qt::FillRule r) : regle(r) {}
    void peindre(ContextePeinture& ctx, Taille t) const override {
        QPainterPath p;
        p.setFillRule(regle);
        p.addRect(0, 0, t.largeur, t.hauteur);
        p.addRect(10, 10, t.largeur - 20, t.hauteur - 20);
        ctx.peintre().fillPath(p, Qt::black);
        QPen stylo(Qt::red, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        ctx.peintre().strokePath(tirets(QPainterPath(QPointF(0, t.hauteur + 5)), 1, 1), stylo);
    }
    Qt::FillRule regle;
};
} // namespace

TEST(PeintureBoites, CheminsPairImpairEtNonNul) {
    Testeur t({60, 60}, 1);
    t.monter(place(0, 0, 50, 50, cree<Dessin>(std::make_shared<Anneau>(Qt::OddEvenFill))));
    EXPECT_EQ(t.pixel(5, 25), noir);
    EXPECT_EQ(t.pixel(25, 25), blancPeinture);
    t.monter(place(0, 0, 50, 50, cree<Dessin>(std::make_shared<Anneau>(Qt::WindingFill))));
    EXPECT_EQ(t.pixel(25, 25), noir);
}

TEST(Chemins, MesureEtTirets) {
    QPainterPath rect;
    rect.addRect(0, 0, 100, 50);
    const MesureChemin m(rect);
    EXPECT_NEAR(m.longueur(), 300, 1e-9);
    const QPainterPath coin = m.extraire(95, 105); // around the top-right corner
    EXPECT_EQ(coin.elementCount(), 3);
    EXPECT_NEAR(MesureChemin(coin).longueur(), 10, 1e-9);
    const QPainterPath t = tirets(rect, 6, 4);
    int traits = 0;
    for (int i = 0; i < t.elementCount(); ++i)
        traits += t.elementAt(i).isMoveTo();
    EXPECT_EQ(traits, 30); // a dash turning a corner stays one piece
    QPainterPath cercle;
    cercle.addEllipse(QPointF(0, 0), 15, 15);
    EXPECT_NEAR(MesureChemin(cercle).longueur(), 2 * M_PI * 15, 0.02);
    EXPECT_EQ(tirets(QPainterPath(), 6, 4).elementCount(), 0);
}

TEST(Images, SvgEtImageBrute) {
    Testeur t({100, 100}, 2);
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="#ff0000"/></svg>)";
    // The view box is scaled uniformly to fit, centred: a 40 × 20 box shows a 20 × 20 square.
    t.monter(place(0, 0, 40, 20, cree<Svg>(svg)));
    EXPECT_EQ(t.pixelLogique(20, 10), rouge);
    EXPECT_EQ(t.pixelLogique(5, 10), blancPeinture);
    QImage src(4, 2, QImage::Format_ARGB32);
    src.fill(QColor(0, 0, 255));
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    src.save(&tampon, "PNG");
    t.monter(cree<Aligner>(Alignement::hautGauche(), cree<ImageBrute>(octets, 40.0)));
    EXPECT_EQ(t.pixelLogique(39, 19), QColor(0, 0, 255));
    EXPECT_EQ(t.pixelLogique(39, 21), blancPeinture);
    t.monter(cree<ImageBrute>(QByteArray("pas une image")));
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(Images, SvgDUnFichier) {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("icone.svg");
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><circle cx="12" cy="12" r="12" fill="#0000ff"/></svg>)");
    f.close();
    Testeur t({100, 100}, 1.5);
    t.monter(cree<Aligner>(Alignement::hautGauche(), Svg::fichier(chemin)));
    EXPECT_EQ(t.rectDe(t.parType<Svg>()).taille(), (Taille{24, 24})); // its natural size
    EXPECT_EQ(t.pixelLogique(12, 12), QColor(0, 0, 255));
    EXPECT_EQ(t.pixelLogique(1, 1), QColor(255, 255, 255));
    t.monter(Svg::fichier(dossier.filePath("absent.svg"), 10.0, 10.0));
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(Images, EnregistrementPng) {
    QTemporaryDir dossier;
    Testeur t({30, 20}, 1.5);
    t.monter(fond(0xFF00FF00));
    const QString chemin = dossier.filePath("vue.png");
    ASSERT_TRUE(t.enregistrerPng(chemin));
    const QImage relue(chemin);
    EXPECT_EQ(relue.size(), QSize(45, 30));
    EXPECT_EQ(relue.pixelColor(10, 10), QColor(0, 255, 0));
}

TEST(PeintureBoites, DecoupeArrondieLisse) {
    Testeur t({100, 100}, 2);
    t.monter(place(10, 10, 40, 40, cree<Decoupe>(fond(0xFF000000), FormeDecoupe::arrondi, Rayons::tous(20))));
    EXPECT_EQ(t.pixelLogique(11, 11), QColor(255, 255, 255)); // outside the circle
    EXPECT_EQ(t.pixelLogique(30, 30), QColor(0, 0, 0));
    // Along the curve some pixels are partly covered: the edge is antialiased.
    bool gris = false;
    for (int x = 20; x < 40 && !gris; ++x) {
        const int l = t.pixel(x, 26).lightness();
        gris = l > 10 && l < 245;
    }
    EXPECT_TRUE(gris);
}
