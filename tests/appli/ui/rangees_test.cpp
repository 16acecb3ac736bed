// Wrapping rows (runs, free space around a chosen child or between children), the two-ended row
// sharing one baseline, and grids of equal columns.
#include "kit_essai.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/rendu/rendu.h"
#include "theme/jetons.h"

using namespace essai_kit;
using moteur::Cle;
using moteur::Enfants;
using moteur::Testeur;

namespace {

// Builds one red box per size, keyed "c0", "c1" and so on by index, so each test can find a
// child's rect with parCle.
Enfants cases(std::vector<moteur::Taille> tailles) {
    Enfants e;
    for (size_t i = 0; i < tailles.size(); ++i)
        e.push_back(
            boite({.couleur = 0xFFFF0000, .largeur = tailles[i].largeur, .hauteur = tailles[i].hauteur},
                  Cle("c" + std::to_string(i))));
    return e;
}

} // namespace

// Each case lays out a RangeeRepliee with an 8-px gap. In "deux runs", 100 + 8 + 100 = 208 fits in
// 300, but a third box would need 316, so it wraps to y = 10 + 8 = 18 and the row is 28 tall. At
// exactly 316 the third box still fits.
TEST(KitRangeeRepliee, RunsEtEspaceLibre) {
    const struct {
        const char* nom;
        double W;
        std::vector<moteur::Taille> tailles;
        // Optional child indices: in "pousse 0" the free space 300 − 120 = 180 lands after child
        // 0, so child 1 ends at the right edge (230 = 300 − 70). In "tire 1" it lands before child
        // 1, which sits at 250 − 8 − 50 = 192.
        std::optional<int> pousse, tire;
        // When set, the free space 300 − 150 = 150 is split evenly between the three children,
        // giving x = 0, 125 and 250.
        bool entre;
        // Vertical place of a child in its run: at 0.5, a 20-tall box in a 40-tall run sits at 10,
        // and at 1 it sits at 20. A child wider than the row keeps x = 0, and the next child wraps
        // below it.
        double vertical;
        std::vector<moteur::Decalage> places;
        double hauteur;
    } cas[] = {
        {"deux runs",
         300,
         {{100, 10}, {100, 10}, {100, 10}, {100, 10}},
         {},
         {},
         false,
         0.5,
         {{0, 0}, {108, 0}, {0, 18}, {108, 18}},
         28},
        {"trois tiennent à 316",
         316,
         {{100, 10}, {100, 10}, {100, 10}, {100, 10}},
         {},
         {},
         false,
         0.5,
         {{0, 0}, {108, 0}, {216, 0}, {0, 18}},
         28},
        {"pousse 0", 300, {{50, 10}, {70, 10}}, 0, {}, false, 0.5, {{0, 0}, {230, 0}}, 10},
        {"tire 1", 300, {{50, 10}, {50, 10}, {50, 10}}, {}, 1, false, 0.5, {{0, 0}, {192, 0}, {250, 0}}, 10},
        {"entre", 300, {{50, 10}, {50, 10}, {50, 10}}, {}, {}, true, 0.5, {{0, 0}, {125, 0}, {250, 0}}, 10},
        {"trop large", 100, {{150, 10}, {60, 10}}, 0, {}, true, 0.5, {{0, 0}, {0, 18}}, 28},
        {"centrés", 300, {{20, 20}, {20, 40}}, {}, {}, false, 0.5, {{0, 10}, {28, 0}}, 40},
        {"en bas", 300, {{20, 20}, {20, 40}}, {}, {}, false, 1, {{0, 20}, {28, 0}}, 40},
        {"vide", 300, {}, {}, {}, false, 0.5, {}, 0},
    };
    for (const auto& c : cas)
        for (double r : {1.0, 1.75}) {
            SCOPED_TRACE(testing::Message() << c.nom << " à r = " << r);
            Testeur t({400, 200}, r);
            t.monter(place(0, 0,
                           moteur::cree<RangeeRepliee>(8, cases(c.tailles), c.vertical, c.entre, c.pousse,
                                                       c.tire, Cle("rangee")),
                           c.W));
            const moteur::Rect rangee = t.rectDe(t.parCle(Cle("rangee")));
            EXPECT_EQ(rangee.largeur, c.W);
            EXPECT_EQ(rangee.hauteur, c.hauteur);
            for (size_t i = 0; i < c.places.size(); ++i) {
                const moteur::Rect e = t.rectDe(t.parCle(Cle("c" + std::to_string(i))));
                EXPECT_EQ(e.x, c.places[i].dx) << i;
                EXPECT_EQ(e.y, c.places[i].dy) << i;
            }
        }
}

// The widest width is all children on one line, 50 + 8 + 60 + 8 + 70 = 196, and the narrowest is
// the widest child, 70. At 120 only 50 + 8 + 60 = 118 fits, so 70 wraps and the height becomes 30
// + 8 + 10. At 70 every child stands alone.
TEST(KitRangeeRepliee, TaillesIntrinseques) {
    Testeur t({400, 200}, 1);
    t.monter(place(0, 0,
                   moteur::cree<RangeeRepliee>(8, cases({{50, 10}, {60, 30}, {70, 10}}), 0.5, false,
                                               std::nullopt, std::nullopt, Cle("rangee")),
                   300));
    auto* r = t.renduDe(t.parCle(Cle("rangee")));
    EXPECT_EQ(r->largeurMaxIntrinseque(moteur::infini), 196);
    EXPECT_EQ(r->largeurMinIntrinseque(moteur::infini), 70);
    EXPECT_EQ(r->hauteurMinIntrinseque(196), 30);
    EXPECT_EQ(r->hauteurMinIntrinseque(120), 30 + 8 + 10);
    EXPECT_EQ(r->hauteurMinIntrinseque(70), 10 + 8 + 30 + 8 + 10);
}

// In the first case both texts fit at their widest (120 + 8 + 80 ≤ 300). In the second, the 142 px
// left after the 8-px gap is shared 120 : 80, giving 85.2 and 56.8. If a share falls below its
// text's minimum, that text keeps its minimum and the other takes the rest (100 and 42, or 72 and
// 70). The last case rounds the left width up to a 1/64 px step.
TEST(KitDeuxBouts, Largeurs) {
    const struct {
        double maxG, minG, maxD, minD, W;
        double a, b;
    } cas[] = {
        {120, 120, 80, 80, 300, 120, 80},
        {120, 30, 80, 30, 150, 85.2, 56.8},
        {120, 100, 80, 30, 150, 100, 42},
        {120, 30, 80, 70, 150, 72, 70},
        {0, 0, 0, 0, 0, 0, 0}, // two empty texts: no width and no division by zero
        {0, 0, 0, 0, 300, 0, 0},
        {100.3 / 64 * 64 + 1e-9, 0, 10, 0, 300, std::ceil(100.3 * 64) / 64, 10},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << c.maxG << " " << c.maxD << " dans " << c.W);
        auto [a, b] = kit::RenduDeuxBouts::_largeurs(c.maxG, c.minG, c.maxD, c.minD, c.W);
        EXPECT_NEAR(a, c.a, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
    }
}

// The two texts share one baseline and the second ends at the right edge.
TEST(KitDeuxBouts, UneLigneDeBase) {
    essai_kit::chargerPolices();
    for (double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({400, 200}, r);
        t.monter(place(
            0, 0,
            moteur::cree<DeuxBouts>(texte("Table 4", {.style = jetons::texte(jetons::t24)}, Cle("g")),
                                    texte("il y a 5 min", {.style = jetons::texte(jetons::t14)}, Cle("d")),
                                    Cle("deux")),
            300));
        const moteur::Rect g = t.rectDe(t.parCle(Cle("g"))), d = t.rectDe(t.parCle(Cle("d")));
        EXPECT_EQ(g.x, 0);
        EXPECT_NEAR(d.droite(), 300, 1e-9);
        // Baselines 25 (24/32) and 14 (14/20): the small text moves 11 down.
        EXPECT_EQ(g.y, 0);
        EXPECT_EQ(d.y, 24 - 14);
        // The row reports 24 as its baseline, and its height is the taller text's 32.
        EXPECT_EQ(t.renduDe(t.parCle(Cle("deux")))->ligneDeBase(), 24);
        EXPECT_EQ(t.rectDe(t.parCle(Cle("deux"))).hauteur, 32);
    }
    // Two empty texts lay out without fault.
    Testeur t({400, 200}, 1);
    // Empty texts in a 4-px row must still lay out without adding to erreurs.
    t.monter(place(0, 0, moteur::cree<DeuxBouts>(texte(""), texte("")), 4));
    EXPECT_TRUE(t.erreurs.empty());
}

// A column count of zero or less gives a single full-width column. Three columns are (300 − 16) /
// 3 wide, and two are (300 − 8) / 2 = 146. Cells are 10 + i tall, so the 3 × 7 grid has rows of
// 12, 15 and 16, giving 12 + 8 + 15 + 8 + 16 = 59.
TEST(KitGrille, ColonnesEgales) {
    const struct {
        int colonnes;
        size_t cellules;
        double largeurCase;
        int rangees;
    } cas[] = {{3, 7, (300 - 16) / 3.0, 3}, {0, 2, 300, 2}, {-2, 1, 300, 1}, {2, 4, 146, 2}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.colonnes);
        Enfants e;
        for (size_t i = 0; i < c.cellules; ++i)
            e.push_back(
                boite({.couleur = 0xFFFF0000, .hauteur = double(10 + i)}, Cle("c" + std::to_string(i))));
        Testeur t({400, 400}, 1.5);
        t.monter(place(0, 0, moteur::cree<Grille>(c.colonnes, 8, e, false, Cle("grille")), 300));
        // Uses the same clamp as the grid, so the expected x is the cell's column times the width
        // plus the gap.
        const int n = std::max(1, c.colonnes);
        double hauteur = 0;
        for (size_t i = 0; i < c.cellules; ++i) {
            const moteur::Rect r = t.rectDe(t.parCle(Cle("c" + std::to_string(i))));
            EXPECT_NEAR(r.largeur, c.largeurCase, 1e-9) << i;
            EXPECT_NEAR(r.x, double(i % size_t(n)) * (c.largeurCase + 8), 1e-9) << i;
        }
        for (int rangee = 0; rangee < c.rangees; ++rangee) {
            double h = 0;
            // Row rangee holds cells rangee·n up to (rangee+1)·n, and the last row may hold fewer.
            for (size_t i = size_t(rangee * n); i < std::min(c.cellules, size_t((rangee + 1) * n)); ++i)
                h = std::max(h, 10.0 + double(i));
            hauteur += h + (rangee ? 8 : 0);
        }
        EXPECT_EQ(t.rectDe(t.parCle(Cle("grille"))).hauteur, hauteur);
    }
}

// With the stretch flag, a box that asks for only 10 px takes the 40 px of the taller cell in its
// row.
TEST(KitGrille, EtirerDonneLaHauteurDeLaPlusHaute) {
    auto auMoins = [](double h, const char* cle) {
        return boite(
            {.couleur = 0xFFFF0000, .contraintes = moteur::Contraintes{0, moteur::infini, h, moteur::infini}},
            Cle(cle));
    };
    Enfants e{auMoins(40, "a"), auMoins(10, "b")};
    Testeur t({400, 400}, 1);
    t.monter(place(0, 0, moteur::cree<Grille>(2, 8, e, true), 300));
    EXPECT_EQ(t.rectDe(t.parCle(Cle("a"))).hauteur, 40);
    EXPECT_EQ(t.rectDe(t.parCle(Cle("b"))).hauteur, 40);
}
