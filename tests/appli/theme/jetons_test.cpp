#include "theme/jetons.h"

#include <gtest/gtest.h>

TEST(Jetons, StyleDeTexte) {
    const moteur::StyleTexte corps = jetons::texte(jetons::t16);
    EXPECT_EQ(corps.famille, QStringLiteral("Figtree"));
    EXPECT_EQ(corps.taille, 16);
    EXPECT_EQ(corps.graisse, 400);
    EXPECT_EQ(corps.couleur, Couleurs::encre);
    EXPECT_DOUBLE_EQ(*corps.hauteur, 1.5);
    EXPECT_EQ(corps.interligneEgal, true);

    // A title keeps the normal weight whatever is asked, in the display face.
    const moteur::StyleTexte titre =
        jetons::texte(jetons::t24, {.couleur = Couleurs::jaune, .graisse = 800, .titre = true});
    EXPECT_EQ(titre.famille, QStringLiteral("BowlbyOne"));
    EXPECT_EQ(titre.graisse, 400);
    EXPECT_EQ(titre.couleur, Couleurs::jaune);

    // `interligne` replaces the pair's line height.
    const moteur::StyleTexte serre = jetons::texte({13, 19.5}, {.espacement = 2, .interligne = 17.875});
    EXPECT_DOUBLE_EQ(*serre.hauteur, 17.875 / 13);
    EXPECT_EQ(serre.espacement, 2);
}

TEST(Jetons, LigneDeBaseDuNavigateur) {
    const struct {
        moteur::StyleTexte style;
        std::optional<double> attendu;
    } cas[] = {
        {jetons::texte(jetons::t16), 17},                          // a = 15, d = 4: 15 + floor(5 / 2)
        {jetons::texte(jetons::t12), 12},                          // a = 11, d = 3: 11 + 1
        {jetons::texte(jetons::t24, {.titre = true}), 24},         // a = 27, d = 11: 27 + floor(-6 / 2)
        {jetons::texte({18, 20}, {.titre = true}), 16},            // a = 20, d = 8: 20 + floor(-8 / 2)
        {moteur::StyleTexte{.famille = "Figtree", .taille = 10}, 9}, // factor 1.2: a = 10, d = 3: 10 + floor(-1 / 2)
        {moteur::StyleTexte{.famille = "Arial", .taille = 16}, std::nullopt},
        {moteur::StyleTexte{.famille = "Figtree"}, std::nullopt},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.style.famille.value_or("?").toStdString() + " " +
                     std::to_string(c.style.taille.value_or(0)));
        EXPECT_EQ(jetons::baseChrome(c.style), c.attendu);
    }
}

TEST(Jetons, FlouEtIndication) {
    EXPECT_DOUBLE_EQ(jetons::flouCss(1), 0);
    EXPECT_DOUBLE_EQ(jetons::flouCss(0), 0);
    // The shadow turns its blur into the deviation 0.57735 × blur + 0.5, which must give r / 2.
    for (double r : {10.0, 12.0, 25.0}) EXPECT_NEAR(0.57735 * jetons::flouCss(r) + 0.5, r / 2, 1e-9);

    const QColor moitie = Couleurs::indication(Couleurs::encre);
    EXPECT_EQ(moitie.alpha(), 128);
    EXPECT_EQ(moitie.rgb(), Couleurs::encre.rgb());
}
