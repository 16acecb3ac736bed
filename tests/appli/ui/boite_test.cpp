// Pixel-snapped boxes: edges snapped one by one, whole-pixel borders, the outline band, the centring
// of dialogs with their remainder, opacity layers; read back from painted pixels at every ratio.
#include "kit_essai.h"
#include "ui/opacite.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/rendu/rendu.h"

using namespace essai_kit;
using moteur::Bordure;
using moteur::DecorationBoite;
using moteur::PtrElement;
using moteur::Testeur;

namespace {
const QColor rouge(255, 0, 0);
const QColor noir(0, 0, 0);
} // namespace

// A box laid out from 10.3 to 20.6 paints from the nearest device-pixel line of each edge.
TEST(KitBoiteAccroche, ChaqueBordSurSonPixel) {
    for (double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({40, 30}, r);
        t.monter(place(10.3, 4.4, boite({.couleur = 0xFFFF0000, .largeur = 10.3, .hauteur = 12.3})));
        const int g = px(10.3, r), d = px(20.6, r), h = px(4.4, r), b = px(16.7, r);
        const int y = (h + b) / 2, x = (g + d) / 2;
        EXPECT_TRUE(blanc(t.pixel(g - 1, y)));
        EXPECT_TRUE(proche(t.pixel(g, y), rouge));
        EXPECT_TRUE(proche(t.pixel(d - 1, y), rouge));
        EXPECT_TRUE(blanc(t.pixel(d, y)));
        EXPECT_TRUE(blanc(t.pixel(x, h - 1)));
        EXPECT_TRUE(proche(t.pixel(x, h), rouge));
        EXPECT_TRUE(proche(t.pixel(x, b - 1), rouge));
        EXPECT_TRUE(blanc(t.pixel(x, b)));
        if (r == 1) {
            EXPECT_EQ(g, 10);
            EXPECT_EQ(d, 21);
        }
    }
}

TEST(KitBoiteAccroche, BordureEnPixelsEntiers) {
    const struct {
        double largeur, r, attendue;
    } cas[] = {
        {2, 1.5, 2},    {1.5, 1, 1},         {0.3, 2, 0.5}, {1, 1.25, 0.8}, {1, 1.75, 1 / 1.75 * 1},
        {2, 1.25, 1.6}, {3, 1.75, 5 / 1.75}, {0, 1, 0},     {1, 2, 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << c.largeur << " à r = " << c.r);
        DecorationBoite d{.couleur = 0xFFFFFFFF, .bordure = Bordure::toutes(0xFF000000, c.largeur)};
        const auto e = kit::_bordureEntiere(d, c.r);
        EXPECT_NEAR(e->bordure->gauche.largeur, c.attendue, 1e-9);
        EXPECT_NEAR(e->bordure->bas.largeur, c.attendue, 1e-9);
    }
    EXPECT_FALSE(kit::_bordureEntiere(std::nullopt, 1));
    DecorationBoite sans{.couleur = 0xFF00FF00};
    EXPECT_EQ(*kit::_bordureEntiere(sans, 1.5), sans);

    // Painted: the border covers exactly floor(w × r) device pixels (at least one).
    for (double r : ratios)
        for (double w : {1.0, 1.5, 2.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << w << " à r = " << r);
            Testeur t({60, 60}, r);
            t.monter(place(8, 8,
                           boite({.decoration = DecorationBoite{.couleur = 0xFFFFFFFF,
                                                                .bordure = Bordure::toutes(0xFF000000, w)},
                                  .largeur = 40,
                                  .hauteur = 40})));
            const int g = px(8, r), y = px(28, r);
            const int attendu = std::max(1, int(std::floor(w * r)));
            int n = 0;
            while (proche(t.pixel(g + n, y), noir, 10))
                ++n;
            EXPECT_EQ(n, attendu);
            EXPECT_TRUE(blanc(t.pixel(g + n, y)));
        }
}

// The content of a box with a border sits inside the border's (snapped) width.
TEST(KitBoiteAccroche, LaBordureRembourreLeContenu) {
    Testeur t({100, 100}, 1);
    t.monter(place(0, 0,
                   boite({.remplissage = moteur::Marges::toutes(4),
                          .decoration = DecorationBoite{.bordure = Bordure::toutes(0xFF000000, 1.5)},
                          .enfant = boite({.couleur = 0xFFFF0000, .largeur = 10, .hauteur = 10},
                                          moteur::Cle("dedans"))})));
    EXPECT_EQ(t.rectDe(t.parCle(moteur::Cle("dedans"))).x, 5);
}

// Outline of width 3, gap 2 around a box of radius 18: stroked on the box grown by 3.5, radius 21.5,
// covering the band 2 to 5 outside the box.
TEST(KitBoiteAccroche, ContourHorsDeLaBoite) {
    for (double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({140, 140}, r);
        t.monter(place(
            20, 20,
            boite({.contour = Contour{0xFF000000, 3, 2},
                   .decoration = DecorationBoite{.couleur = 0xFFFF0000, .rayons = moteur::Rayons::tous(18)},
                   .largeur = 100,
                   .hauteur = 100})));
        // The page is a decorated box too: the outlined one comes last.
        auto* decor = dynamic_cast<kit::RenduDecor*>(t.renduDe(t.tousParType<kit::Decor>().back()));
        ASSERT_NE(decor, nullptr);
        const auto trait = decor->traitContour();
        ASSERT_TRUE(trait);
        EXPECT_DOUBLE_EQ(trait->rect.x, -3.5);
        EXPECT_DOUBLE_EQ(trait->rect.largeur, 107);
        EXPECT_DOUBLE_EQ(trait->rayon, 21.5);

        const int y = px(70, r);
        EXPECT_TRUE(proche(t.pixel(px(20, r), y), rouge));
        EXPECT_TRUE(blanc(t.pixel(px(20, r) - 1, y))); // the gap
        // The band from 15 to 18 is stroked (antialiased where its edges fall between device pixels).
        EXPECT_TRUE(blanc(t.pixel(int(std::ceil(18 * r)), y)));
        EXPECT_TRUE(proche(t.pixel(int(16.5 * r), y), noir, 20));
        EXPECT_TRUE(blanc(t.pixel(int(std::floor(15 * r)) - 1, y)));
    }
}

TEST(KitBoiteAccroche, MiseEnPageDeLaBoite) {
    using namespace moteur;
    Testeur t({300, 200}, 1.5);
    // A fixed width gives its content exactly that width inside a row; constraints win over it.
    t.monter(place(0, 0,
                   rangee({boite({.largeur = 100, .enfant = cree<Remplisseur>()}, Cle("a")),
                           boite({.largeur = 100,
                                  .contraintes = Contraintes{0, 80, 0, infini},
                                  .enfant = cree<Remplisseur>()},
                                 Cle("b"))}),
                   300, 50));
    EXPECT_EQ(t.rectDe(t.parCle(Cle("a"))).largeur, 100);
    EXPECT_EQ(t.rectDe(t.parCle(Cle("b"))).largeur, 80);

    // Without a child and a size: fills a bounded space, 0 × 0 in an unbounded one.
    t.monter(place(0, 0, boite({.couleur = 0xFFFF0000}, Cle("c")), 120, 40));
    EXPECT_EQ(t.rectDe(t.parCle(Cle("c"))).largeur, 120);
    EXPECT_EQ(t.rectDe(t.parCle(Cle("c"))).hauteur, 40);
    t.monter(place(0, 0, rangee({boite({.couleur = 0xFFFF0000}, Cle("d"))})));
    EXPECT_EQ(t.rectDe(t.parCle(Cle("d"))).largeur, 0);
    EXPECT_EQ(t.rectDe(t.parCle(Cle("d"))).hauteur, 0);

    // The colour is ignored when a decoration is given; an outline alone paints only the outline.
    t.monter(place(10, 10,
                   boite({.couleur = 0xFFFF0000,
                          .decoration = DecorationBoite{.couleur = 0xFF0000FF},
                          .largeur = 20,
                          .hauteur = 20})));
    EXPECT_TRUE(proche(t.pixelLogique(20, 20), QColor(0, 0, 255)));
    t.monter(place(10, 10, boite({.contour = Contour{0xFF000000, 2, 0}, .largeur = 20, .hauteur = 20})));
    EXPECT_TRUE(blanc(t.pixelLogique(20, 20)));
    EXPECT_TRUE(proche(t.pixelLogique(9, 20), noir, 20));
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(KitBoiteAccroche, CentrageDesDialogues) {
    const struct {
        moteur::Taille ecran;
        double r;
        moteur::Decalage centre, reste;
    } cas[] = {
        {{1281, 801}, 2, {640.5, 400.5}, {0, 0}},
        {{1366, 768}, 1.25, {683.2, 384}, {-0.2, 0}},
        {{1366, 768}, 1, {683, 384}, {0, 0}},
        {{1000, 701}, 1.5, {500, 350.6666666666667}, {0, -0.16666666666666666}},
        {{801, 601},
         1.75,
         {400.5714285714286, 300.5714285714286},
         {-0.0714285714285714, -0.0714285714285714}},
    };
    for (const auto& c : cas) {
        const auto p = kit::Milieu::placer(c.ecran, c.r);
        EXPECT_NEAR(p.centre.dx, c.centre.dx, 1e-9);
        EXPECT_NEAR(p.centre.dy, c.centre.dy, 1e-9);
        EXPECT_NEAR(p.reste.dx, c.reste.dx, 1e-9);
        EXPECT_NEAR(p.reste.dy, c.reste.dy, 1e-9);
    }
}

// The remainder is used only when half the content's size is a whole number of device pixels; then a
// box at the content's left edge snaps as if the content sat at the true centre.
TEST(KitBoiteAccroche, ResteDeLaRacine) {
    for (double cote : {80.0, 100.0}) {
        SCOPED_TRACE(cote);
        Testeur t({1366, 768}, 1.25);
        t.monter(moteur::cree<moteur::Pile>(
            moteur::Enfants{
                boite({.couleur = 0xFFFFFFFF}),
                moteur::cree<kit::Milieu>(boite({.couleur = 0xFFFF0000, .largeur = cote, .hauteur = cote}))},
            moteur::Alignement::hautGauche(), moteur::AjustementPile::etendre));
        auto* racine = dynamic_cast<RenduRacineAccroche*>(t.renduDe(t.parType<RacineAccroche>()));
        ASSERT_NE(racine, nullptr);
        EXPECT_NEAR(racine->reste().dx, -0.2, 1e-9);
        const moteur::Decalage q = racine->resteRendu();
        if (cote == 80)
            EXPECT_NEAR(q.dx, -0.2, 1e-9); // 40 × 1.25 = 50 device pixels
        else
            EXPECT_EQ(q.dx, 0); // 50 × 1.25 = 62.5
        const int y = 384 * 1.25;
        if (cote == 80) {
            // The root's left edge is 643.2 = 804 device pixels; the box from −0.2 to 79.8 in it snaps
            // to device pixels 0 to 100 of the root.
            EXPECT_TRUE(blanc(t.pixel(803, y)));
            EXPECT_TRUE(proche(t.pixel(804, y), rouge));
            EXPECT_TRUE(proche(t.pixel(903, y), rouge));
            EXPECT_TRUE(blanc(t.pixel(904, y)));
        } else {
            // Odd size: the content sits half a device pixel off the grid (633.2 = 791.5 device pixels).
            const QColor bord = t.pixel(791, y);
            EXPECT_FALSE(blanc(bord));
            EXPECT_FALSE(proche(bord, rouge));
            EXPECT_TRUE(proche(t.pixel(792, y), rouge));
        }
    }
}

TEST(KitOpacite, AlphaEtCalque) {
    const struct {
        double opacite;
        int alpha;
        bool calque;
    } cas[] = {{0.5, 128, true}, {0, 0, false}, {1, 255, false}, {1.7, 255, false}, {-1, 0, false}};
    for (const auto& c : cas) {
        for (double r : ratios) {
            SCOPED_TRACE(testing::Message() << c.opacite << " à r = " << r);
            Testeur t({40, 40}, r);
            t.monter(place(10, 10,
                           moteur::cree<::Opacite>(
                               c.opacite, boite({.couleur = 0xFFFF0000, .largeur = 20, .hauteur = 20}))));
            auto* o = dynamic_cast<kit::RenduOpacite*>(t.renduDe(t.parType<::Opacite>()));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->alpha(), c.alpha);
            EXPECT_EQ(o->besoinCalque(), c.calque);
            EXPECT_EQ(o->aUnCalque(), c.calque);
            EXPECT_EQ(o->peintEnfant(), c.alpha > 0);
            // Red at alpha a over white: green and blue are 255 − a.
            const QColor p = t.pixelLogique(20, 20);
            EXPECT_TRUE(proche(p, QColor(255, 255 - c.alpha, 255 - c.alpha), 2)) << p.name().toStdString();
        }
    }
}
