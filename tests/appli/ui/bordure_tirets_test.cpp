// Dashed borders: the fitted gap, the contour, and the dashes as painted at every ratio; dish
// pictograms.
#include "moteur/base/chemin.h"
#include "moteur/elements/peinture.h"
#include "moteur/essai/testeur.h"
#include "outils_kit.h"
#include "ui/bordure_tirets.h"
#include "ui/dessin_plat.h"

#include <QSvgRenderer>

using namespace essai_kit;

TEST(KitTirets, EspaceAjuste) {
    const struct {
        double L, attendu;
    } cas[] = {
        {266, 104.0 / 27}, // n = 26: 27 dashes with 3.852 beat 26 with 4.231
        {20, 4},           // n = 2: g1 = 2/3 is farther from 4 than g2 = 4
        {100, 4},          // exact fit: 10 dashes, 10 gaps of 4
        {8, 2},            // too short for two: one dash and the rest as gap
        {5, 0},            // shorter than a dash: one dash
        {0, 0},
    };
    for (const auto& c : cas)
        EXPECT_NEAR(tirets::_meilleurEspace(c.L, 6, 4), c.attendu, 1e-9) << c.L;
}

TEST(KitTirets, ContourEtNombreDeTraits) {
    const MesureChemin m(tirets::_contour(100, 50, 16));
    EXPECT_NEAR(m.longueur(), 172 + 2 * M_PI * 15, 0.05);
    // 27 dashes, the last piece of ~0.25 running into the first one.
    const auto contours = tirets::_traits(100, 50, 16).toSubpathPolygons();
    EXPECT_GE(contours.size(), 27u);
    EXPECT_LE(contours.size(), 29u);
    // An empty box draws nothing; a tiny one still gets a dash.
    EXPECT_TRUE(tirets::_traits(0, 40, 16).isEmpty());
    EXPECT_TRUE(tirets::_traits(40, 0, 16).isEmpty());
    EXPECT_TRUE(tirets::_traits(-3, 10, 0).isEmpty());
    EXPECT_FALSE(tirets::_traits(3, 3, 8).isEmpty());
}

// Along the top edge of a 100 × 50 box of radius 16: the first dash from 16 to 22, a gap of 3.852,
// the next dash from 25.852; the fill under everything; the top-left corner on a device pixel.
TEST(KitTirets, TraitsPeintsAChaqueRatio) {
    const QColor bleu = qc(0xFF1F4FD1), fond = qc(0xFFFDE4E1), blanc(255, 255, 255);
    for (const double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({200, 100}, r);
        t.monter(place(10.3, 20.6, 100, 50,
                       cree<BordureTirets>(0xFF1F4FD1, 16, Couleur(0xFFFDE4E1), Marges{}, nullptr)));
        const double ox = px(10.3, r) / r, oy = px(20.6, r) / r;
        EXPECT_EQ(t.pixelLogique(ox + 19, oy + 1), bleu);
        EXPECT_EQ(t.pixelLogique(ox + 23.93, oy + 1), fond); // gap: the fill shows
        EXPECT_EQ(t.pixelLogique(ox + 28.8, oy + 1), bleu);
        EXPECT_EQ(t.pixelLogique(ox + 50, oy + 25), fond);
        EXPECT_EQ(t.pixelLogique(ox + 1, oy + 29), bleu); // left side, 229.5 along the contour: a dash
        EXPECT_EQ(t.pixelLogique(ox - 1, oy + 25), blanc);
        // Without a fill the inside stays transparent.
        t.monter(
            place(10.3, 20.6, 100, 50, cree<BordureTirets>(0xFF1F4FD1, 16, std::nullopt, Marges{}, nullptr)));
        EXPECT_EQ(t.pixelLogique(ox + 50, oy + 25), blanc);
        EXPECT_EQ(t.pixelLogique(ox + 23.93, oy + 1), blanc);
        EXPECT_EQ(t.pixelLogique(ox + 19, oy + 1), bleu);
    }
}

TEST(KitTirets, RemplissageEtTailleNulle) {
    Testeur t({200, 100}, 1.5);
    // The content sits inside the 2-px line plus the padding.
    t.monter(place(0, 0, std::nullopt, std::nullopt,
                   cree<BordureTirets>(0xFF1F4FD1, 8, std::nullopt, Marges{16, 8, 16, 8},
                                       cree<BoiteTaillee>(30, 10, nullptr, Cle("contenu")))));
    const Rect c = t.rectDe(t.parCle("contenu"));
    EXPECT_DOUBLE_EQ(c.x, 18);
    EXPECT_DOUBLE_EQ(c.y, 10);
    // Empty content, zero size: nothing painted, nothing thrown.
    t.monter(place(5, 5, 0, 0, cree<BordureTirets>(0xFF1F4FD1, 18, Couleur(0xFF000000), Marges{}, nullptr)));
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(t.pixel(x, px(5, 1.5)), QColor(255, 255, 255));
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(KitTirets, Pictogrammes) {
    ASSERT_EQ(pictogrammes.size(), 23u);
    EXPECT_EQ(pictogrammes.front().cle, "plat");
    EXPECT_EQ(pictogrammes[11].libelle, "Œuf, omelette");
    EXPECT_EQ(pictogrammes.back().cle, "article");
    EXPECT_EQ(&pictogramme("inconnu"), &pictogrammes.front());
    EXPECT_EQ(&pictogramme(""), &pictogrammes.front());
    EXPECT_EQ(pictogramme("eau").libelle, "Eau");
    for (const auto& p : pictogrammes) {
        const std::string doc = documentPictogramme(p.cle);
        QSvgRenderer svg(QByteArray::fromStdString(doc));
        EXPECT_TRUE(svg.isValid()) << p.cle;
        EXPECT_EQ(svg.viewBox(), QRect(0, 0, 48, 48));
    }
    // Drawn at any size, the picture scales with its strokes: at 28 and 32 the same drawing.
    for (const double taille : {28.0, 32.0}) {
        Testeur t({64, 64}, 1);
        t.monter(place(0, 0, std::nullopt, std::nullopt, cree<DessinPlat>("poisson", taille)));
        int encre = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (t.pixel(x, y) == qc(0xFF10204F)) {
                    ++encre;
                    EXPECT_LT(x, int(taille));
                    EXPECT_LT(y, int(taille));
                }
        EXPECT_GT(encre, 10);
    }
}
