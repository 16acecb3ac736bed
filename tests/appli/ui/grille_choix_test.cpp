// Choice grids: tile widths, wrapping rows, tiles growing with their labels, taps; the checked box
// as painted at every ratio.
#include "moteur/essai/testeur.h"
#include "outils_kit.h"
#include "ui/grille_choix.h"

using namespace essai_kit;

TEST(KitChoix, LargeurDesCases) {
    EXPECT_DOUBLE_EQ(largeurCaseChoix(300, 2), 146);
    EXPECT_NEAR(largeurCaseChoix(300, 3), 94.667, 1e-3);
    EXPECT_DOUBLE_EQ(largeurCaseChoix(300, 1), 300);
    EXPECT_DOUBLE_EQ(largeurCaseChoix(300, 0), 300); // no columns lays out as one
    EXPECT_DOUBLE_EQ(largeurCaseChoix(300, -2), 300);
}

namespace {
using GrilleEntiers = GrilleChoix<int>;
std::vector<std::pair<int, std::string>> cinq() {
    return {{1, "Espèces"}, {2, "MTN MoMo"}, {3, "Moov Money"}, {4, "Celtiis Cash"}, {5, "Ardoise"}};
}
} // namespace

// Five tiles in two columns of 146 in 300 px: three rows 8 px apart, the last holding one tile at
// the left; the chosen one yellow with an ink border, the others white with a light border.
TEST(KitChoix, GrillePeinteAChaqueRatio) {
    chargerPolicesUneFois();
    for (const double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({400, 400}, r);
        t.monter(place(0, 0, 300, std::nullopt, cree<GrilleEntiers>(cinq(), 5, nullptr, 60, 2, "Moyen")));
        const Rect g = t.rectDe(t.parType<GrilleEntiers>());
        EXPECT_DOUBLE_EQ(g.hauteur, 3 * 60 + 2 * 8);
        EXPECT_EQ(t.pixelLogique(10, 166), qc(0xFFFFD23F));   // third row, left: chosen
        EXPECT_EQ(t.pixelLogique(0.5, 166), qc(0xFF10204F));  // its 2-px ink border
        EXPECT_EQ(t.pixelLogique(200, 166), qc(0xFFFFFFFF));  // nothing at its right
        EXPECT_EQ(t.pixelLogique(0.5, 30), qc(0xFFE1E7F5));   // first tile's light border
        EXPECT_EQ(t.pixelLogique(145.5, 30), qc(0xFFE1E7F5)); // its right edge at 146
        EXPECT_EQ(t.pixelLogique(150, 30), qc(0xFFFFFFFF));   // the 8-px gap
        EXPECT_EQ(t.pixelLogique(154.5, 30), qc(0xFFE1E7F5)); // second tile from 154
        EXPECT_EQ(t.pixelLogique(10, 64), qc(0xFFFFFFFF));    // between rows
        EXPECT_EQ(t.pixelLogique(60, 68.5), qc(0xFFE1E7F5));  // second row from 68
        const int bord = int(std::floor(2 * r));
        EXPECT_EQ(t.pixel(bord - 1, px(166, r)), qc(0xFF10204F));
        EXPECT_EQ(t.pixel(bord, px(166, r)), qc(0xFFFFD23F));
        // Without a selection every tile is white.
        t.monter(place(0, 0, 300, std::nullopt, cree<GrilleEntiers>(cinq(), std::nullopt, nullptr, 60, 2, "Moyen")));
        EXPECT_EQ(t.pixelLogique(10, 166), qc(0xFFFFFFFF));
    }
}

TEST(KitChoix, LibelleLongEtTapes) {
    chargerPolicesUneFois();
    std::vector<int> choix;
    Testeur t({400, 400}, 1.5);
    auto elements = cinq();
    elements[0].second = "Un libellé vraiment très long qui ne tient pas sur une seule ligne";
    t.monter(place(0, 0, 300, std::nullopt,
                   cree<GrilleEntiers>(
                       elements, 2, [&](const int& v) { choix.push_back(v); }, 40, 3, "Moyen")));
    // The long tile grows taller than 40; its neighbour keeps 40.
    EXPECT_EQ(t.pixelLogique(0.5, 60), qc(0xFFE1E7F5));
    EXPECT_EQ(t.pixelLogique(150, 35), qc(0xFFFFD23F));
    EXPECT_EQ(t.pixelLogique(150, 45), qc(0xFFFFFFFF));
    t.taper(Decalage{150, 20});
    t.taper(Decalage{150, 20}); // the chosen tile again: called again
    t.taper(Decalage{10, 10});
    t.taper(Decalage{98, 10}); // the gap between the first two tiles (94.67 to 102.67)
    EXPECT_EQ(choix, (std::vector<int>{2, 2, 1}));
}

TEST(KitChoix, CaseCocheeAChaqueRatio) {
    for (const double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({40, 40}, r);
        t.monter(place(0, 0, std::nullopt, std::nullopt, cree<CaseCochee>(true)));
        EXPECT_EQ(t.rectDe(t.parType<CaseCochee>()).largeur, 20);
        EXPECT_EQ(t.pixelLogique(10, 17.5), qc(0xFF1F4FD1));
        EXPECT_EQ(t.pixel(0, px(10, r)), qc(0xFF1F4FD1));
        EXPECT_GT(t.pixelLogique(10.3, 8.15).lightness(), 200); // on the tick
        EXPECT_EQ(t.pixel(px(20, r), px(10, r)), qc(0xFFFFFFFF));
        t.monter(place(0, 0, std::nullopt, std::nullopt, cree<CaseCochee>(false)));
        EXPECT_EQ(t.pixel(0, px(10, r)), qc(0xFF767676));
        EXPECT_EQ(t.pixel(int(std::floor(20.0 / 13 * r)), px(10, r)).red(),
                  255); // border of 1.54 snapped down
        EXPECT_EQ(t.pixelLogique(10.3, 8.15), qc(0xFFFFFFFF));
    }
}
