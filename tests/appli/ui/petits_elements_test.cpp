// Check box, card, logo and striped band, read from painted pixels.
#include "kit_essai.h"
#include "ui/petits_elements.h"
#include "ui/vide.h"

#include "moteur/elements/flex.h"

using namespace essai_kit;
using moteur::Testeur;

namespace {
const QColor bleuTheme(0x1F, 0x4F, 0xD1), jauneTheme(0xFF, 0xD2, 0x3F), rougeTheme(0xE6, 0x3B, 0x2E);
}

TEST(KitCaseACocher, TapSurTouteLaZone) {
    for (double r : ratios) {
        SCOPED_TRACE(r);
        std::vector<bool> appels;
        auto monter = [&](Testeur& t, bool coche) {
            t.monter(place(10, 10, moteur::cree<CaseACocher>(coche, [&](bool v) { appels.push_back(v); })));
        };
        Testeur t({100, 100}, r);
        monter(t, true);
        EXPECT_EQ(t.rectDe(t.parType<CaseACocher>()).hauteur, 20);
        // Checked: blue with a white tick, the box from 10 to 23 across and 13.5 to 26.5 down.
        EXPECT_TRUE(proche(t.pixelLogique(12, 16), bleuTheme));
        EXPECT_TRUE(blanc(t.pixelLogique(10 + 13 * 0.42, 13.5 + 13 * 0.70)));
        EXPECT_TRUE(blanc(t.pixelLogique(24, 20)));
        // A tap 5 px below the box, inside the 20-px area, still toggles it; the box waits for the caller.
        t.taper(moteur::Decalage{15, 29.5});
        ASSERT_EQ(appels, std::vector<bool>{false});
        EXPECT_TRUE(proche(t.pixelLogique(12, 16), bleuTheme));
        monter(t, false);
        EXPECT_TRUE(blanc(t.pixelLogique(14, 16)));
        EXPECT_TRUE(proche(t.pixel(px(10, r), px(20, r)), QColor(0x76, 0x76, 0x76), 12));
        t.taper(moteur::Decalage{12, 11});
        EXPECT_EQ(appels, (std::vector<bool>{false, true}));
    }
}

TEST(KitCarte, PleineLargeurRembourree) {
    Testeur t({300, 200}, 1.5);
    t.monter(place(
        0, 0,
        moteur::cree<Carte>(boite({.couleur = 0xFFFF0000, .hauteur = 20}, moteur::Cle("dedans")), 0xFFFDE4E1),
        200));
    const moteur::Rect carte = t.rectDe(t.parType<Carte>());
    EXPECT_EQ(carte.largeur, 200);
    EXPECT_EQ(carte.hauteur, 52);
    const moteur::Rect dedans = t.rectDe(t.parCle(moteur::Cle("dedans")));
    EXPECT_EQ(dedans.x, 16);
    EXPECT_EQ(dedans.largeur, 168);
    EXPECT_TRUE(proche(t.pixelLogique(8, 26), QColor(0xFD, 0xE4, 0xE1)));
    EXPECT_TRUE(blanc(t.pixelLogique(1, 1))); // the rounded corner
}

TEST(KitLogo, DessineEtArrondi) {
    Testeur t({100, 100}, 2);
    t.monter(place(10, 10, moteur::cree<Logo>()));
    EXPECT_EQ(t.rectDe(t.parType<Logo>()).largeur, 52);
    EXPECT_TRUE(blanc(t.pixelLogique(10.5, 10.5)));                           // clipped corner
    EXPECT_TRUE(proche(t.pixelLogique(12, 36), QColor(0x10, 0x20, 0x4F), 6)); // the artwork's ground
    EXPECT_TRUE(proche(t.pixelLogique(10 + 52 * 272 / 512.0, 10 + 52 * 120 / 512.0), jauneTheme, 6));
}

// Along the line at 135 degrees the colours repeat every 28 px: yellow from 0 to 14, red from 14 to 28.
TEST(KitBandeBx, RayuresA135Degres) {
    const moteur::Taille taille{400, 12};
    EXPECT_FALSE(kit::PeintreBande::rouge(taille, {0, 0}));
    EXPECT_TRUE(kit::PeintreBande::rouge(taille, {10, 10})); // 14.1 along the line
    EXPECT_TRUE(kit::PeintreBande::rouge(taille, {25, 5}));  // 21.2
    EXPECT_FALSE(kit::PeintreBande::rouge(taille, {35, 5})); // 28.3
    for (double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({420, 40}, r);
        t.monter(place(10, 10.3, moteur::cree<BandeBx>(12), 400));
        EXPECT_EQ(t.rectDe(t.parType<BandeBx>()).largeur, 400);
        const int haut = px(10.3, r);
        // Starts on a whole device pixel: the row above is white, the first row yellow.
        EXPECT_TRUE(blanc(t.pixel(px(12, r), haut - 1)));
        EXPECT_TRUE(proche(t.pixel(px(12, r), haut), jauneTheme, 6));
        const double y0 = haut / r;
        for (double x : {1.0, 8.0, 15.0, 22.0, 30.0, 45.0, 60.0}) {
            const double y = 6;
            const QColor c = t.pixelLogique(10 + x, y0 + y);
            const bool attendu = kit::PeintreBande::rouge(taille, {x, y});
            EXPECT_TRUE(proche(c, attendu ? rougeTheme : jauneTheme, 8)) << x << " " << c.name().toStdString();
        }
    }
}

// The title alone sits 34 px from the top and bottom edges (32 of padding and the 2-px dashed line).
TEST(KitVide, TitreCentreDansLesTirets) {
    chargerPolices();
    for (double r : ratios) {
        SCOPED_TRACE(r);
        Testeur t({400, 200}, r);
        t.monter(place(0, 0, moteur::cree<::Vide>("Aucune commande"), 300));
        auto* titre = t.parTexte("Aucune commande");
        ASSERT_NE(titre, nullptr);
        const moteur::Rect vide = t.rectDe(t.parType<Vide>()), r1 = t.rectDe(titre);
        EXPECT_EQ(vide.largeur, 300);
        EXPECT_EQ(r1.y - vide.y, 34);
        EXPECT_EQ(vide.bas() - r1.bas(), 34);
        EXPECT_EQ(vide.hauteur, 34 + 24 + 34);

        t.monter(place(0, 0, moteur::cree<::Vide>("Aucune commande", "Les commandes du jour s’affichent ici."),
                       300));
        EXPECT_EQ(t.rectDe(t.parType<Vide>()).hauteur, 34 + 24 + 4 + 20 + 34);
        EXPECT_TRUE(t.erreurs.empty());
    }
}
