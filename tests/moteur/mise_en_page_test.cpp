// Layout of the standard elements: constraints, padding, alignment, sized and constrained boxes,
// rows and columns, stacks, wrapping, intrinsic height, layout builder, baselines, dry layout.
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/pile.h"
#include "moteur/essai/testeur.h"
#include "moteur/rendu/boites.h"
#include "outils.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;

TEST(Contraintes, OperationsDeBase) {
    // The four numbers read as minimum width, maximum width, minimum height, maximum height, as
    // the clamp below shows: width 5 rises to 10 and height 500 falls to 200.
    const Contraintes c{10, 100, 20, 200};
    EXPECT_EQ(c.contraindre({5, 500}), (Taille{10, 200}));
    EXPECT_EQ(c.lachees(), (Contraintes{0, 100, 0, 200}));
    const double l = 150, h = 50;
    // The given width 150 is first clamped to the range 10..100, giving 100, and the height 50
    // already fits in 20..200; each is then made tight.
    EXPECT_EQ(c.resserrer(&l, &h), (Contraintes{100, 100, 50, 50}));
    // Each bound of the receiver is clamped into the other's range: the minimum width 0 rises to
    // 10, the maximum width 80 already fits, and the unbounded maximum height falls to 200.
    EXPECT_EQ((Contraintes{0, 80, 0, infini}).imposer(c), (Contraintes{10, 80, 20, 200}));
    EXPECT_EQ(Contraintes::serrees({3, 4}).plusGrande(), (Taille{3, 4}));
    // With unbounded maxima the largest size is reported as zero rather than infinite.
    EXPECT_EQ(Contraintes::illimitees().plusGrande(), (Taille{0, 0}));
    // Margins of 15 on all four sides take 30 off each axis: 100 - 30 = 70 and 200 - 30 = 170,
    // while the minima 10 and 20 fall to zero.
    EXPECT_EQ(c.reduites(Marges::toutes(15)), (Contraintes{0, 70, 0, 170}));
    EXPECT_TRUE(Contraintes::serrees({1, 1}).serree());
    // Loose constraints run from zero up to the size, so they are not tight.
    EXPECT_FALSE(Contraintes::lache({1, 1}).serree());
}

namespace {
// One layout case: `attendu` is the rect of the node keyed "x" in logical units, checked on a view
// of size `vue`.
struct CasDisposition {
    const char* nom;
    Taille vue;
    // A builder rather than a tree, so the tree is built fresh each time the case runs.
    std::function<PtrElement()> arbre;
    Rect attendu; // of the node keyed "x"
};

// The box whose rect a case checks; cases without it key a decorated box "x" instead.
PtrElement x(double l, double h) {
    return boite(l, h, 0xFF000000, "x");
}
// Wrapping in a top-left alignment hands the child loose constraints, so it keeps its own size and
// sits at the origin instead of being forced to the view size.
PtrElement dans(PtrElement e) {
    return cree<Aligner>(Alignement::hautGauche(), std::move(e));
}
// Lets the caller set fields on the Flex before it is shared as const.
std::shared_ptr<const Flex> rangeeAvec(Enfants e, std::function<void(Flex&)> f) {
    auto r = std::make_shared<Flex>(Axe::horizontal, std::move(e));
    f(*r);
    return r;
}
} // namespace

class Dispositions : public ::testing::TestWithParam<CasDisposition> {};

// Each case mounts its tree once in a fresh testing harness of the case's view size and also
// requires that no error was recorded.
TEST_P(Dispositions, PlaceLaBoite) {
    const auto& cas = GetParam();
    Testeur t(cas.vue, 1);
    t.monter(cas.arbre());
    EXPECT_EQ(t.rectDe(t.parCle("x")), cas.attendu) << cas.nom;
    EXPECT_TRUE(t.erreurs.empty());
}

// Parameter names are built from the index because gtest accepts only letters, digits and
// underscores in them, which the French case names with spaces and accents would break.
INSTANTIATE_TEST_SUITE_P(
    Standard, Dispositions,
    ::testing::Values(
        CasDisposition{"rembourrage",
                       {200, 100},
                       [] {
                           // The margins read left, top, right, bottom: only the left 1 and top 2
                           // move the box, which keeps its own 10 by 10.
                           return dans(cree<Rembourrage>(Marges{1, 2, 3, 4}, x(10, 10)));
                       },
                       {1, 2, 10, 10}},
        CasDisposition{"centre", {200, 100}, [] { return cree<Centrer>(x(20, 10)); }, {90, 45, 20, 10}},
        CasDisposition{"alignement bas droite",
                       {200, 100},
                       [] { return cree<Aligner>(Alignement::basDroite(), x(20, 10)); },
                       {180, 90, 20, 10}},
        CasDisposition{"facteur de largeur",
                       {200, 100},
                       [] { return dans(cree<Aligner>(Alignement::centreDroite(), x(20, 10), 2.0, 1.0)); },
                       {20, 0, 20, 10}},
        CasDisposition{"boîte taillée dans une rangée",
                       {300, 100},
                       [] {
                           // The sized box's width 100 overrides the child's 500; the height 10
                           // still comes from the child.
                           return dans(rangee({cree<BoiteTaillee>(100.0, std::nullopt, x(500, 10))}, 0,
                                              AlignementTransversal::debut));
                       },
                       {0, 0, 100, 10}},
        CasDisposition{"largeur bornée par les contraintes",
                       {300, 100},
                       [] {
                           // The sized box asks for 100 by 20 but the outer maximum width of 80
                           // clamps it, so x is made to fill 80 by 20 even though it asks for 0 by
                           // 0.
                           return dans(cree<BoiteContrainte>(Contraintes{0, 80, 0, infini},
                                                             cree<BoiteTaillee>(100.0, 20.0, x(0, 0))));
                       },
                       {0, 0, 80, 20}},
        CasDisposition{"boîte limitée sans borne",
                       {300, 100},
                       [] {
                           // The childless decorated box takes the smallest size it is allowed, so
                           // the height limit of 30 never comes into play and x ends 0 by 0 at the
                           // origin.
                           return dans(colonne(
                               {cree<BoiteLimitee>(infini, 30,
                                                   cree<BoiteDecoree>(DecorationBoite{}, nullptr,
                                                                      PositionDecoration::arriere, "x"))},
                               0, AlignementTransversal::debut));
                       },
                       {0, 0, 0, 0}},
        CasDisposition{"rangée espacée, fin",
                       {300, 100},
                       [] {
                           // Content is 3 × 50 + 2 × 10 = 170 wide; aligned to the end of 300 it
                           // starts at 130, so the third box sits at 130 + 60 + 60 = 250, and at
                           // 20 tall it already fills the row's height.
                           return dans(rangee({boite(50, 10), boite(50, 10), x(50, 20)}, 10,
                                              AlignementTransversal::centre, AlignementPrincipal::fin));
                       },
                       {250, 0, 50, 20}},
        CasDisposition{"rangée, espace entre",
                       {300, 100},
                       [] {
                           // The free 300 - 150 = 150 is split into two gaps of 75, so the middle
                           // box starts at 50 + 75 = 125.
                           return dans(rangee({boite(50, 10), x(50, 10), boite(50, 10)}, 0,
                                              AlignementTransversal::debut,
                                              AlignementPrincipal::espaceEntre));
                       },
                       {125, 0, 50, 10}},
        CasDisposition{"rangée, centre transversal",
                       {300, 100},
                       [] {
                           // With the defaults, spacing is zero and children are centred across
                           // the row: the row is 40 tall, so x sits at (40 - 10) / 2 = 15.
                           return dans(rangee({boite(50, 40), x(50, 10)}, 0));
                       },
                       {50, 15, 50, 10}},
        CasDisposition{"rangée, étirer",
                       {300, 100},
                       [] {
                           // Stretching gives x the full incoming height of 100, not the 40 of its
                           // taller sibling.
                           return dans(rangee(
                               {boite(50, 40),
                                cree<BoiteTaillee>(50.0, std::nullopt,
                                                   cree<BoiteDecoree>(DecorationBoite{}, nullptr,
                                                                      PositionDecoration::arriere, "x"))},
                               0, AlignementTransversal::etirer));
                       },
                       {50, 0, 50, 100}},
        CasDisposition{"flex 1 et 2 avec espacement",
                       {330, 100},
                       [] {
                           // After the fixed 30, 300 is left and split 1:2 into 100 and 200, so x
                           // starts at 30 + 100 = 130 and is 200 wide.
                           return dans(rangee(
                               {boite(30, 10), cree<Etendu>(boite(0, 10), 1), cree<Etendu>(x(0, 10), 2)}, 0,
                               AlignementTransversal::debut));
                       },
                       {130, 0, 200, 10}},
        CasDisposition{
            "flex lâche",
            {300, 100},
            [] {
                // With the loose fit (the false argument) the flexible child may use up to 300 -
                // 100 = 200 but is not forced to; the alignment with factors 1.0 sizes itself to
                // x, which keeps 20 by 10.
                return dans(rangee(
                    {cree<Etendu>(cree<Aligner>(Alignement::hautGauche(), x(20, 10), 1.0, 1.0), 1, false),
                     boite(100, 10)},
                    0, AlignementTransversal::debut));
            },
            {0, 0, 20, 10}},
        CasDisposition{"colonne min",
                       {300, 100},
                       [] {
                           // With the minimum main size the column is 10 + 5 + 10 = 25 tall and
                           // the second child sits at 10 + 5 = 15.
                           return dans(
                               rangee({colonne({boite(10, 10), x(10, 10)}, 5, AlignementTransversal::debut,
                                               AlignementPrincipal::debut, TailleAxePrincipal::min)},
                                      0, AlignementTransversal::debut));
                       },
                       {0, 15, 10, 10}},
        CasDisposition{"pile positionnée par la droite et le bas",
                       {200, 100},
                       [] {
                           // The stack gets the view's 200 by 100, so the right and bottom offsets
                           // give 200 - 5 - 20 = 175 and 100 - 6 - 10 = 84.
                           return cree<Pile>(Enfants{
                               boite(10, 10), cree<Positionne>(Bords{.droite = 5, .bas = 6}, x(20, 10))});
                       },
                       {175, 84, 20, 10}},
        CasDisposition{"pile étirée entre gauche et droite",
                       {200, 100},
                       [] {
                           // Left 10 and right 30 set the width to 200 - 10 - 30 = 160; the
                           // explicit height 5 wins over the child's zero.
                           return cree<Pile>(Enfants{cree<Positionne>(
                               Bords{.gauche = 10, .haut = 0, .droite = 30, .hauteur = 5}, x(0, 0))});
                       },
                       {10, 0, 160, 5}},
        CasDisposition{"pile centrée",
                       {200, 100},
                       [] {
                           // The stack takes the size of its largest unpositioned child, 100 by
                           // 50, and centres x at ((100 - 20) / 2, (50 - 10) / 2) = (40, 20).
                           return dans(cree<Pile>(Enfants{boite(100, 50), x(20, 10)}, Alignement::centre()));
                       },
                       {40, 20, 20, 10}},
        CasDisposition{
            "hauteur intrinsèque d’une rangée étirée",
            {300, 300},
            [] {
                // The intrinsic height wrapper fixes the row's height to its tallest child's 40,
                // so the stretched sibling gets 40 rather than the view's 300.
                return dans(cree<HauteurIntrinseque>(rangee(
                    {boite(10, 40), cree<BoiteTaillee>(10.0, std::nullopt,
                                                       cree<BoiteDecoree>(DecorationBoite{}, nullptr,
                                                                          PositionDecoration::arriere, "x"))},
                    0, AlignementTransversal::etirer)));
            },
            {10, 0, 10, 40}},
        CasDisposition{"translation fractionnelle",
                       {200, 100},
                       [] {
                           // The shift is a fraction of x's own size: -0.5 × 20 = -10 across and 1
                           // × 10 = 10 down; the reported rect includes it.
                           return dans(cree<TranslationFractionnelle>(Decalage{-0.5, 1}, x(20, 10)));
                       },
                       {-10, 10, 20, 10}},
        CasDisposition{"échelle autour du centre",
                       {200, 100},
                       [] {
                           // Doubling around the point (10, 5), the centre of the 20 by 10 box,
                           // moves its corner to (10 - 20, 5 - 10) = (-10, -5) and doubles its
                           // size.
                           return dans(Transformation::echelle(2, 2, {10, 5}, x(20, 10)));
                       },
                       {-10, -5, 40, 20}}),
    [](const auto& info) { return "cas" + std::to_string(info.index); });

namespace {
// The view width and the expected top-left corner of each of the four boxes, by key.
struct CasRepli {
    double largeur;
    std::vector<Decalage> positions;
};
} // namespace

class Repliement : public ::testing::TestWithParam<CasRepli> {};

// Boxes are 100 wide and 20, 30, 40, 50 tall, with 8 between boxes and 4 between runs. At width
// 300 the third box would end at 316 and wraps to y = 30 + 4 = 34; at 316 three fit and the fourth
// goes to 40 + 4 = 44; at 90 each box sits alone on its run even though it is wider than the view,
// at 0, 24, 58 and 102.
TEST_P(Repliement, FormeLesRuns) {
    const auto& cas = GetParam();
    Testeur t({cas.largeur, 400}, 1);
    Enfants e;
    for (int i = 0; i < 4; ++i)
        e.push_back(boite(100, 20 + 10 * i, 0xFF000000, i));
    t.monter(cree<Aligner>(Alignement::hautGauche(), cree<Repli>(e, 8, 4)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.rectDe(t.parCle(i)).origine(), cas.positions[size_t(i)]) << i;
}

INSTANTIATE_TEST_SUITE_P(Runs, Repliement,
                         ::testing::Values(CasRepli{300, {{0, 0}, {108, 0}, {0, 34}, {108, 34}}},
                                           CasRepli{316, {{0, 0}, {108, 0}, {216, 0}, {0, 44}}},
                                           CasRepli{90, {{0, 0}, {0, 24}, {0, 58}, {0, 102}}}));

// The builder sees the width left after the symmetric horizontal padding, in logical units: 640 -
// 2 × 10 = 620, then 640 - 2 × 100 = 440.
TEST(Disposition, ConstructeurDeMiseEnPageRecoitLaLargeurOfferte) {
    Testeur t({640, 480}, 1.25);
    std::vector<double> largeurs;
    auto arbre = [&](double marge) {
        return cree<Rembourrage>(Marges::symetriques(marge, 0),
                                 cree<ConstructeurMiseEnPage>([&](Contexte&, const Contraintes& c) {
                                     // Records every width the builder is called with.
                                     largeurs.push_back(c.maxLargeur);
                                     return c.maxLargeur > 500 ? boite(10, 10, 0xFF000000, "large")
                                                               : boite(10, 10, 0xFF000000, "etroit");
                                 }));
    };
    t.monter(arbre(10));
    // Exactly one call on the first mount.
    EXPECT_EQ(largeurs, std::vector<double>{620});
    EXPECT_TRUE(t.parCle("large"));
    t.monter(arbre(100));
    // Only the last call is checked, because the number of calls on the second mount is not pinned
    // down.
    EXPECT_EQ(largeurs.back(), 440);
    EXPECT_TRUE(t.parCle("etroit"));
    // The builder's choice replaced the earlier box, so the old key is gone.
    EXPECT_FALSE(t.parCle("large"));
}

TEST(Disposition, AlignementSurLaLigneDeBase) {
    Testeur t({400, 100}, 1);
    // Each line is a size and a baseline measured from its top: a is 50 by 20 with a baseline at
    // 15, b is 50 by 40 with a baseline at 30.
    auto r = rangeeAvec({cree<Ligne>(Taille{50, 20}, 15, "a"), cree<Ligne>(Taille{50, 40}, 30, "b")},
                        [](Flex& f) { f.transversal = AlignementTransversal::ligneDeBase; });
    t.monter(cree<Aligner>(Alignement::hautGauche(), r));
    // On a shared baseline at 30, a sits at 30 - 15 = 15 and b at 0.
    EXPECT_EQ(t.rectDe(t.parCle("a")).y, 15);
    EXPECT_EQ(t.rectDe(t.parCle("b")).y, 0);
    auto* rangeeRendu = t.renduDe(t.parType<Flex>());
    EXPECT_EQ(rangeeRendu->ligneDeBase(), 30);
    EXPECT_EQ(rangeeRendu->taille().hauteur, 40); // 30 above the baseline, 10 below (the second line)
    // Padding and alignment carry the baseline up; a decorated box without text has none.
    EXPECT_EQ(t.renduDe(t.parType<Aligner>())->ligneDeBase(), 30);
    t.monter(cree<Aligner>(Alignement::hautGauche(),
                           cree<Rembourrage>(Marges::toutes(4), boite(10, 10, 0xFF000000, "sans"))));
    // A box without text reports no baseline, and padding around it reports none either.
    EXPECT_EQ(t.renduDe(t.parCle("sans"))->ligneDeBase(), std::nullopt);
    EXPECT_EQ(t.renduDe(t.parType<Rembourrage>())->ligneDeBase(), std::nullopt);
}

// Dry layout answers the size layout would give, without laying anything out.
TEST(Disposition, TailleSecheEgaleLaMiseEnPage) {
    // Each tree covers one kind of layout: padding, a row with a flexible child, a minimal column,
    // a stack, wrapping and an alignment with a width factor.
    const std::vector<std::function<PtrElement()>> arbres = {
        [] { return cree<Rembourrage>(Marges::toutes(7), boite(30, 40)); },
        [] {
            return rangee({boite(30, 40), cree<Etendu>(boite(10, 10)), boite(5, 60)}, 4);
        },
        [] {
            return colonne({boite(30, 40), boite(50, 10)}, 3, AlignementTransversal::fin,
                           AlignementPrincipal::debut, TailleAxePrincipal::min);
        },
        [] {
            return cree<Pile>(Enfants{boite(30, 40), boite(50, 10)});
        },
        [] {
            return cree<Repli>(Enfants{boite(60, 40), boite(60, 10), boite(60, 10)}, 8, 8);
        },
        [] { return cree<Aligner>(Alignement::centre(), boite(30, 40), 1.5, std::nullopt); },
    };
    for (size_t i = 0; i < arbres.size(); ++i) {
        Testeur t({150, 300}, 1);
        // Each tree is wrapped in a constrained box keyed "c" so its render object can be reached
        // and queried under known constraints.
        t.monter(cree<Aligner>(Alignement::hautGauche(),
                               cree<BoiteContrainte>(Contraintes{0, 150, 0, 300}, arbres[i](), "c")));
        RenduBoite* r = t.renduDe(t.parCle("c"));
        // The number of layouts run so far, so the dry query can be shown to add none.
        const int avant = r->nombreMisesEnPage();
        // The dry size under the same constraints must equal the size layout gave.
        EXPECT_EQ(r->tailleSeche(r->contraintes()), r->taille()) << i;
        EXPECT_EQ(r->nombreMisesEnPage(), avant);
    }
}

TEST(Disposition, TaillesIntrinsequesEnCache) {
    Testeur t({300, 300}, 1);
    t.monter(cree<Aligner>(
        Alignement::hautGauche(),
        rangee({cree<Rembourrage>(Marges::toutes(5), cree<Ligne>(Taille{40, 10}, 8, "l")), boite(20, 30)},
               6)));
    RenduBoite* r = t.renduDe(t.parType<Flex>());
    // Padding adds 5 on each side of the 40-wide line, giving 50, then 6 of spacing and the
    // 20-wide box: 76.
    EXPECT_EQ(r->largeurMaxIntrinseque(infini), 50 + 6 + 20);
    // The padded line is 10 + 10 = 20 tall, less than the box's 30.
    EXPECT_EQ(r->hauteurMaxIntrinseque(infini), 30);
    // A change below clears the cached answers on the way up.
    t.monter(cree<Aligner>(
        Alignement::hautGauche(),
        rangee({cree<Rembourrage>(Marges::toutes(5), cree<Ligne>(Taille{60, 10}, 8, "l")), boite(20, 30)},
               6)));
    // The same render object is reused across the remount; it must answer 70 + 6 + 20 = 96 instead
    // of the 76 it cached earlier.
    EXPECT_EQ(r->largeurMaxIntrinseque(infini), 70 + 6 + 20);
}
