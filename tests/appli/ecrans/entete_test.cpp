// The staff header: its band (top inset + 16, 14 under the title row, 12 before the tabs), one-line
// title and subtitle cut with an ellipsis, and the member menu at its right.
#include "entete_essai.h"

#include "ecrans/commun/entete.h"
#include "ecrans/commun/menu_membre.h"
#include "ui/onglets.h"
#include "ui/texte.h"

#include "moteur/elements/flex.h"
#include "moteur/integration/vue.h"

using namespace essai_entete;

// Each ratio runs four cases (top inset 0 or 24, with or without tabs), each on a fresh 800×600
// screen so no state carries over between them.
TEST(Entete, HeightsWithAndWithoutTabsAtEveryRatio) {
    for (const double r : essai_kit::ratios)
        for (const double encart : {0.0, 24.0})
            for (const bool avecOnglets : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "r = " << r << ", encart " << encart << ", onglets " << avecOnglets);
                Ecran e({800, 600}, r);
                // The second field is the top inset, as the title's expected top of encart + 16
                // below shows.
                e.t.vue().definirMarges(Marges{0, encart, 0, 0}, {});
                PtrElement onglets;
                if (avecOnglets)
                    onglets = cree<Onglets<int>>(
                        std::vector<std::pair<int, std::string>>{{1, "Salle"}, {2, "Emporter"}}, 1,
                        [](const int&) {}, true);
                e.monter([&](Contexte&) {
                    return cree<Colonne>(
                        Enfants{cree<Entete>("Service", "Awa · caisse 1", onglets),
                                cree<BoiteTaillee>(std::nullopt, 10.0, nullptr, Cle("sous"))});
                });
                e.pret();
                e.connecter("Awa Koffi", "serveur");
                const Rect titre = e.t.rectDe(e.t.parTexte("Service"));
                const Rect sous = e.t.rectDe(e.t.parTexte("Awa · caisse 1"));
                const Rect avatar = e.t.rectDe(e.t.parCle("menu-membre"));
                EXPECT_NEAR(titre.gauche(), 20, 1e-9);
                EXPECT_NEAR(titre.haut(), encart + 16, 1e-9);
                // The subtitle starts right under the 32-high title line, so a title at 40 (inset
                // 24) puts it at 72.
                EXPECT_NEAR(sous.haut(), titre.haut() + 32, 1e-9);
                // The title block (32 + 19.5) is taller than the avatar, which is centred against it.
                const double rangee = 51.5;
                // 800 wide less the 20 margin puts the avatar's right edge at 780.
                EXPECT_NEAR(avatar.droite(), 780, 1e-9);
                // With no inset the avatar's centre is 16 + 51.5 / 2 = 41.75.
                EXPECT_NEAR(avatar.centre().dy, encart + 16 + rangee / 2, 1e-9);
                // The 10-high box keyed sous follows the header in the column, so its top is the
                // header's bottom edge.
                const double bas = e.t.rectDe(e.t.parCle("sous")).haut();
                if (avecOnglets) {
                    const Rect tab = e.t.rectDe(e.t.parTexte("Salle"));
                    // The tab label sits at least 4 inside the tab strip, which starts 12 under
                    // the title row.
                    EXPECT_GE(tab.haut(), encart + 16 + rangee + 12 + 4);
                    // With tabs and no inset: 16 + 51.5 + 12 + 48 + 14 = 141.5.
                    EXPECT_NEAR(bas, encart + 16 + rangee + 12 + 48 + 14, 1e-9);
                } else {
                    // Without tabs and no inset: 16 + 51.5 + 14 = 81.5.
                    EXPECT_NEAR(bas, encart + 16 + rangee + 14, 1e-9);
                }
                // Ink band, yellow title.
                EXPECT_TRUE(essai_kit::proche(e.t.pixelLogique(5, 5), QColor(0x10, 0x20, 0x4F), 1));
                EXPECT_TRUE(e.t.erreurs.empty());
            }
}

TEST(Entete, LongTextsAreCutOnOneLineAndTheMenuKeepsItsSize) {
    // A 360-wide phone screen at ratio 2, with one string far too long for the width used as both
    // title and subtitle.
    Ecran e({360, 640}, 2);
    const std::string titre = "Un titre beaucoup trop long pour tenir sur une ligne de téléphone";
    e.monter([&](Contexte&) { return cree<Colonne>(Enfants{cree<Entete>(titre, titre)}); });
    e.pret();
    e.connecter("Awa Koffi", "serveur");
    const auto textes = e.t.trouverTous([&](Noeud& n) {
        return dynamic_cast<const Texte*>(&n.element()) && n.element().texteAffiche() == titre;
    });
    ASSERT_EQ(textes.size(), 2u);
    // One line each, 32 for the title and 19.5 for the subtitle, shows that neither wrapped.
    EXPECT_NEAR(e.t.rectDe(textes[0]).hauteur, 32, 1e-9);
    EXPECT_NEAR(e.t.rectDe(textes[1]).hauteur, 19.5, 1e-9);
    // 360 less the 20 margin, the 44 avatar and the 12 gap before it leaves 284 for the title.
    EXPECT_LE(e.t.rectDe(textes[0]).droite(), 360 - 20 - 44 - 12 + 1e-9);
    const Rect avatar = e.t.rectDe(e.t.parCle("menu-membre"));
    EXPECT_EQ(avatar.largeur, 44);
    EXPECT_EQ(avatar.hauteur, 44);
}
