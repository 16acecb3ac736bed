// Auto-sized tables: column widths between their minimum and natural widths, rows as tall as their
// tallest cell, right-aligned columns, separator bands between body rows, sideways scrolling.
#include "kit_essai.h"
#include "ui/tableau.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"

using namespace essai_kit;
using moteur::Cle;
using moteur::Enfants;
using moteur::Testeur;

namespace {

// A cell that wants at most `max` and at least `min` wide: a wrapping row of pieces.
class RenduCase : public moteur::RenduBoite {
public:
    double min = 0, max = 0, hauteur = 10;

protected:
    moteur::Taille calculerTailleSeche(const moteur::Contraintes& c) override {
        return c.contraindre({std::clamp(max, 0.0, std::max(min, c.maxLargeur)), hauteur});
    }
    double calculerLargeurMin(double) override { return min; }
    double calculerLargeurMax(double) override { return max; }
};

class Case : public moteur::ElementRenduFeuille {
public:
    Case(double min, double max, double h, Cle cle = {})
        : ElementRenduFeuille(std::move(cle)), min(min), max(max), h(h) {}
    std::unique_ptr<moteur::RenduBoite> creerRendu() const override {
        auto r = std::make_unique<RenduCase>();
        r->min = min;
        r->max = max;
        r->hauteur = h;
        return r;
    }
    double min, max, h;
};

kit::RenduTableau* tableau(Testeur& t) {
    return dynamic_cast<kit::RenduTableau*>(t.renduDe(t.parType<TableauAuto>()));
}

} // namespace

TEST(KitTableau, LargeursDesColonnes) {
    const kit::RenduTableau::Mesures m{{40, 30}, {100, 50}};
    const struct {
        double W;
        std::vector<double> attendu;
    } cas[] = {{300, {200, 100}}, {150, {100, 50}}, {100, {62.5, 37.5}}, {60, {40, 30}}, {70, {40, 30}}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.W);
        const auto l = kit::RenduTableau::_largeurs(m, c.W);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_DOUBLE_EQ(l[0], c.attendu[0]);
        EXPECT_DOUBLE_EQ(l[1], c.attendu[1]);
    }
    // Every cell empty: equal columns.
    const auto vides = kit::RenduTableau::_largeurs({{0, 0, 0}, {0, 0, 0}}, 90);
    EXPECT_EQ(vides, (std::vector<double>{30, 30, 30}));
}

TEST(KitTableau, RangeesSeparateursEtAlignement) {
    Enfants cases;
    for (int i = 0; i < 7; ++i)
        cases.push_back(moteur::cree<Case>(i % 2 ? 30 : 40, i % 2 ? 50 : 100, 10 + (i % 3) * 5,
                                           Cle("c" + std::to_string(i))));
    // Seven cells in two columns: rows of 2, 2, 2 and 1; column 1 right-aligned.
    Testeur t({400, 300}, 1.25);
    t.monter(place(0, 0,
                   moteur::cree<TableauAuto>(300.0, ChampsTableau{.colonnes = 2,
                                                                  .aDroite = {1},
                                                                  .espace = 2,
                                                                  .couleurSeparateur = 0xFF000000,
                                                                  .cases = cases})));
    auto* r = tableau(t);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->largeursColonnes(), (std::vector<double>{200, 100}));
    // Row heights: max(10, 15) = 15, max(20, 10) = 20, max(15, 20) = 20, 10; bands before rows 3 and 4.
    EXPECT_EQ(r->separateurs(), (std::vector<double>{35, 57}));
    EXPECT_EQ(r->taille().hauteur, 15 + 20 + 2 + 20 + 2 + 10);
    // A right-aligned cell narrower than its column touches the column's right edge; cells centred in rows.
    const moteur::Rect c1 = t.rectDe(t.parCle(Cle("c1")));
    EXPECT_EQ(c1.droite(), 300);
    EXPECT_EQ(c1.y, 0);
    EXPECT_EQ(t.rectDe(t.parCle(Cle("c0"))).y, 2.5);
    EXPECT_EQ(t.rectDe(t.parCle(Cle("c6"))).x, 0);
    // Painted: the band is there, none under the header.
    EXPECT_TRUE(proche(t.pixelLogique(150, 36), QColor(0, 0, 0)));
    EXPECT_TRUE(blanc(t.pixelLogique(150, 15.5)));

    // No band when `espace` is 0.
    t.monter(place(0, 0, moteur::cree<TableauAuto>(300.0, ChampsTableau{.colonnes = 2, .cases = cases})));
    EXPECT_TRUE(tableau(t)->separateurs().empty());
    EXPECT_EQ(tableau(t)->taille().hauteur, 15 + 20 + 20 + 10);
}

TEST(KitTableau, LargeurOffertEtDefilement) {
    Enfants cases{moteur::cree<Case>(40, 100, 10), moteur::cree<Case>(30, 50, 10)};
    Testeur t({400, 300}, 1);
    // Without a width: the width offered.
    t.monter(place(
        0, 0, moteur::cree<TableauAuto>(std::nullopt, ChampsTableau{.colonnes = 2, .cases = cases}), 150));
    EXPECT_EQ(tableau(t)->taille().largeur, 150);
    // Too narrow: the minimum widths, wider than offered.
    t.monter(place(0, 0, moteur::cree<TableauAuto>(60.0, ChampsTableau{.colonnes = 2, .cases = cases})));
    EXPECT_EQ(tableau(t)->taille().largeur, 70);
    // In a sideways scroll area offered 320 with a minimum of 640: 640 wide.
    t.monter(place(
        0, 0, moteur::cree<TableauDefilant>(ChampsTableau{.colonnes = 2, .largeurMin = 640, .cases = cases}),
        320, 100));
    EXPECT_EQ(tableau(t)->taille().largeur, 640);
    EXPECT_EQ(tableau(t)->largeurMaxIntrinseque(moteur::infini), 640);
    EXPECT_TRUE(t.erreurs.empty());
}
