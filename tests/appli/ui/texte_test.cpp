// The text element: browser baselines per font, size and line height, the per-line passes of
// fractional line heights, underline offset and thickness, the strut of `styleLigne`.
#include "kit_essai.h"
#include "ui/decalage_texte.h"
#include "ui/texte.h"

#include "moteur/elements/texte.h"
#include "theme/jetons.h"

using namespace essai_kit;
using moteur::StyleTexte;
using moteur::Testeur;

namespace {

kit::RenduDecalage* decalage(Testeur& t) {
    return dynamic_cast<kit::RenduDecalage*>(t.renduDe(t.parType<DecalageTexte>()));
}

// The device rows that hold dark ink in the column range [x0, x1).
std::vector<int> rangeesEncrees(const Testeur& t, int x0, int x1, int y0, int y1, int seuil = 128) {
    std::vector<int> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (t.pixel(x, y).red() < seuil) {
                out.push_back(y);
                break;
            }
    return out;
}

class KitTexte : public ::testing::Test {
protected:
    void SetUp() override { chargerPolices(); }
};

} // namespace

// The baseline of the first line lands `baseChrome` below the snapped top of the text: the flat
// bottom of "H" ends on the device row just above it.
TEST_F(KitTexte, LigneDeBaseDuNavigateur) {
    const struct {
        jetons::Taille taille;
        bool titre;
        double base;
    } cas[] = {{jetons::t16, false, 17},
               {jetons::t12, false, 12},
               {jetons::t24, false, 24},
               {jetons::t14, false, 14},
               {jetons::t24, true, 24}};
    for (const auto& c : cas)
        for (double r : ratios) {
            SCOPED_TRACE(testing::Message() << c.taille.taille << "/" << c.taille.hauteur << " titre "
                                            << c.titre << " à r = " << r);
            Testeur t({200, 80}, r);
            const double haut = 10.3;
            t.monter(place(10, haut, texte("HHH", {.style = jetons::texte(c.taille, {.titre = c.titre})})));
            auto* d = decalage(t);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->ligneDeBase(), c.base);
            EXPECT_EQ(d->taille().hauteur, c.taille.hauteur);
            // Painted: the last inked row is the one above the baseline's device line.
            const int base = px(haut, r) + int(std::lround(c.base * r));
            const auto rangees = rangeesEncrees(t, px(10, r), px(60, r), 0, px(80, r));
            ASSERT_FALSE(rangees.empty());
            EXPECT_NEAR(rangees.back(), base - 1, 1);
            if (!c.titre && (r == 1 || r == 2)) {
                EXPECT_EQ(rangees.back(), base - 1);
            }
        }
}

TEST_F(KitTexte, HauteurDeLigneAuSoixanteQuatrieme) {
    EXPECT_EQ(Decale::ligne(jetons::texte({15, 22.5})), 22.5);
    EXPECT_EQ(Decale::ligne(StyleTexte{.taille = 13, .hauteur = 19.4999 / 13}), 19.5);
    EXPECT_EQ(Decale::ligne(StyleTexte{.famille = "Figtree", .taille = 16}), std::nullopt);

    // A size without a factor: no line height, one pass, baseline from the default factor 1.2.
    Testeur t({200, 80}, 1.5);
    t.monter(place(0, 0, texte("Sans", {.style = StyleTexte{.famille = "Figtree", .taille = 10}})));
    EXPECT_EQ(decalage(t)->ligneDeBase(), 9);
    EXPECT_FALSE(decalage(t)->parLigne());

    // Another font: no baseline, snapped on both axes like a drawing.
    t.monter(place(3.3, 0, texte("Autre", {.style = StyleTexte{.famille = "DejaVu Sans", .taille = 16}})));
    EXPECT_EQ(decalage(t)->ligneDeBase(), decalage(t)->enfant()->ligneDeBase());
    EXPECT_EQ(decalage(t)->decalageTrouve(), 0);
}

// 15 px at factor 1.5 on three lines: 67.5 high, three clipped passes, line i moved so that its top sits
// at snap(its unsnapped top) plus the baseline shift; 24 px lines are painted in one pass.
TEST_F(KitTexte, TroisPassesPourLesLignesFractionnaires) {
    for (double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({120, 200}, r);
        const double haut = 10.3;
        t.monter(place(5, haut, texte("un deux trois", {.style = jetons::texte({15, 22.5})}), 50));
        auto* d = decalage(t);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->taille().hauteur, 67.5);
        EXPECT_EQ(d->lignes(), 3);
        ASSERT_EQ(d->passes().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const double haute = haut + 22.5 * i;
            const double attendu = d->decalageTrouve() + px(haute, r) / r - haute;
            EXPECT_NEAR(d->passes()[size_t(i)], attendu, 1e-9) << "ligne " << i;
        }
        t.monter(place(5, haut, texte("un deux trois", {.style = jetons::texte(jetons::t16)}), 50));
        EXPECT_EQ(decalage(t)->lignes(), 1);
        EXPECT_EQ(decalage(t)->passes().size(), 1u);
    }
    // Painted at r = 1: each line's "x" ends on its own snapped baseline (top 10, 32 or 33, 55).
    Testeur t({120, 200}, 1);
    t.monter(place(5, 10.3, texte("xx xx xx", {.style = jetons::texte({15, 22.5})}), 22));
    const auto rangees = rangeesEncrees(t, 5, 27, 0, 100);
    const int base = int(*jetons::baseChrome(jetons::texte({15, 22.5})));
    for (int i = 0; i < 3; ++i) {
        const int ligne = px(10.3 + 22.5 * i, 1) + base - 1;
        EXPECT_NE(std::find(rangees.begin(), rangees.end(), ligne), rangees.end()) << i;
        EXPECT_EQ(std::find(rangees.begin(), rangees.end(), ligne + 1), rangees.end()) << i;
    }
}

TEST_F(KitTexte, Soulignement) {
    const struct {
        double taille;
        int ecart, epaisseur;
    } cas[] = {{16, 2, 1}, {14, 1, 1}, {30, 3, 2}};
    for (const auto& c : cas)
        for (double r : ratios) {
            SCOPED_TRACE(testing::Message() << c.taille << " à r = " << r);
            Testeur t({300, 100}, r);
            const auto style = jetons::texte({c.taille, c.taille * 1.5});
            t.monter(place(10, 10, texte("mmmm", {.style = style, .souligne = true})));
            auto* s = dynamic_cast<kit::RenduSouligne*>(t.renduDe(t.parType<kit::Souligne>()));
            ASSERT_NE(s, nullptr);
            const auto barres = s->barres();
            ASSERT_EQ(barres.size(), 1u);
            const double base = *jetons::baseChrome(style);
            EXPECT_EQ(barres[0].top(), base + c.ecart);
            EXPECT_EQ(barres[0].height(), c.epaisseur);
            // Painted: blank between the glyphs and the bar, the bar `epaisseur` thick (on exact device
            // rows where the bar's edges are whole device pixels).
            const int x0 = px(12, r), x1 = px(30, r);
            const int debut = int(std::ceil((10 + base) * r)) + 1;
            const auto rangees = rangeesEncrees(t, x0, x1, debut, debut + int(10 * r));
            ASSERT_FALSE(rangees.empty());
            const double haut = (10 + base + c.ecart) * r;
            EXPECT_NEAR(rangees.front(), haut, 1);
            EXPECT_NEAR(double(rangees.size()), c.epaisseur * r, 1);
            if (r == 1 || r == 2) {
                EXPECT_EQ(rangees.front(), int(haut));
                EXPECT_EQ(int(rangees.size()), int(c.epaisseur * r));
                EXPECT_TRUE(blanc(t.pixel(x0 + 2, int(haut) - 1)));
            }
        }

    // Two lines: two bars, each as wide as its own line; an empty text: none.
    Testeur t({300, 200}, 1);
    t.monter(place(0, 0, texte("mmmmmmmm mm", {.style = jetons::texte(jetons::t16), .souligne = true}), 100));
    auto* s = dynamic_cast<kit::RenduSouligne*>(t.renduDe(t.parType<kit::Souligne>()));
    const auto barres = s->barres();
    ASSERT_EQ(barres.size(), 2u);
    EXPECT_EQ(barres[1].top() - barres[0].top(), 24);
    EXPECT_GT(barres[0].width(), barres[1].width());
    t.monter(place(0, 0, texte("", {.style = jetons::texte(jetons::t16), .souligne = true})));
    s = dynamic_cast<kit::RenduSouligne*>(t.renduDe(t.parType<kit::Souligne>()));
    EXPECT_TRUE(s->barres().empty());
}

// A 13 px text in the 22.5 px line box of a 15 px one, on its baseline.
TEST_F(KitTexte, StyleDeLigne) {
    Testeur t({200, 100}, 1.25);
    const auto ligne = jetons::texte({15, 22.5});
    t.monter(place(0, 0, texte("F", {.style = jetons::texte({13, 19.5}), .styleLigne = ligne})));
    auto* d = decalage(t);
    EXPECT_EQ(d->taille().hauteur, 22.5);
    EXPECT_EQ(d->ligneDeBase(), jetons::baseChrome(ligne));
    EXPECT_EQ(d->decalageTrouve(), 0);
}

TEST_F(KitTexte, LignesMaxEtAlignement) {
    Testeur t({300, 200}, 1);
    t.monter(place(0, 0,
                   texte("un texte bien trop long pour tenir sur deux lignes étroites",
                         {.style = jetons::texte(jetons::t16),
                          .lignesMax = 2,
                          .debordement = moteur::Debordement::ellipse}),
                   80));
    EXPECT_EQ(decalage(t)->taille().hauteur, 48);
    auto* p = dynamic_cast<moteur::RenduParagraphe*>(decalage(t)->enfant());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->paragraphe().coupureEllipse().has_value());

    t.monter(place(
        0, 0,
        texte("fin", {.style = jetons::texte(jetons::t16), .alignement = moteur::AlignementTexte::droite}),
        200));
    p = dynamic_cast<moteur::RenduParagraphe*>(decalage(t)->enfant());
    EXPECT_NEAR(p->paragraphe().lignes()[0].gauche + p->paragraphe().lignes()[0].largeur, 200, 0.5);
    EXPECT_TRUE(t.erreurs.empty());
}

// A rebuild with the same values costs no layout and no paint.
TEST_F(KitTexte, ReconstructionSansTravail) {
    Testeur t({200, 100}, 1.5);
    auto e = [] { return place(0, 0, texte("Même", {.style = jetons::texte(jetons::t16)})); };
    t.monter(e());
    auto* d = decalage(t);
    const int m = d->nombreMisesEnPage(), p = d->nombrePeintures();
    t.monter(e());
    EXPECT_EQ(d->nombreMisesEnPage(), m);
    EXPECT_EQ(d->nombrePeintures(), p);
}
