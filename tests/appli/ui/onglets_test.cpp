// Tabs, bottom bar and table picker: equal widths and gaps, the selected look, taps also on the
// selected item, the count in a label, the bar's bottom room with and without an inset, and the
// picker's tiles, empty case and answer.
#include "kit_essai.h"
#include "ui/onglets.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/integration/vue.h"
#include "moteur/navigation/navigateur.h"

using namespace essai_kit;
using namespace moteur;
using namespace std::chrono_literals;

namespace {
using Paires = std::vector<std::pair<std::string, std::string>>;
}

TEST(KitOnglets, EqualTabsSelectedInWhiteAndEveryTapCalls) {
    chargerPolices();
    for (const double r : ratios)
        for (const bool sombre : {false, true}) {
            SCOPED_TRACE(testing::Message() << "r = " << r << (sombre ? " sombre" : ""));
            Testeur t({400, 100}, r);
            std::vector<std::string> tapes;
            t.monter(
                place(10, 10,
                      cree<Onglets<std::string>>(
                          Paires{{"salle", "Salle"}, {"emporter", "À emporter"}, {"x", "X"}},
                          std::string("emporter"), [&](const std::string& v) { tapes.push_back(v); }, sombre),
                      380));
            const Rect a = t.rectDe(t.parTexte("Salle")), b = t.rectDe(t.parTexte("À emporter")),
                       c = t.rectDe(t.parTexte("X"));
            const Rect bande = t.rectDe(t.parType<Onglets<std::string>>());
            EXPECT_NEAR(bande.hauteur, 48, 1e-9);
            // Each tab (380 − 8 − 12) / 3 = 120 wide, labels centred in them.
            EXPECT_NEAR(a.centre().dx, 10 + 4 + 60, 0.01);
            EXPECT_NEAR(b.centre().dx, 10 + 4 + 120 + 6 + 60, 0.01);
            EXPECT_NEAR(c.centre().dx, 10 + 4 + 2 * 126 + 60, 0.01);
            // The selected tab is white; the strip around it is its own colour.
            EXPECT_TRUE(blanc(t.pixelLogique(10 + 4 + 126 + 4, 30)));
            const QColor fond = t.pixelLogique(10 + 4 + 4, 30);
            EXPECT_FALSE(blanc(fond) && !sombre);
            t.taper(Decalage{10 + 4 + 126 + 3, 20}); // in the selected tab's padding
            t.taper(Decalage{10 + 4 + 60, 30});
            EXPECT_EQ(tapes, (std::vector<std::string>{"emporter", "salle"}));
        }
}

TEST(KitBarreBas, CountsInLabelsAndRoomUnderTheItems) {
    chargerPolices();
    EXPECT_EQ(kit::libelleAvecCompte("Alertes", 0), "Alertes");
    EXPECT_EQ(kit::libelleAvecCompte("Alertes", 3), "Alertes (3)");
    for (const double r : ratios)
        for (const double encart : {0.0, 34.0}) {
            SCOPED_TRACE(testing::Message() << "r = " << r << ", encart " << encart);
            Testeur t({390, 300}, r);
            t.vue().definirMarges(Marges{0, 0, 0, encart}, {});
            int tape = 0;
            using Items = std::vector<std::tuple<int, std::string, int>>;
            t.monter(place(0, 100,
                           cree<BarreBas<int>>(Items{{1, "Salle", 0}, {2, "Alertes", 3}, {3, "Caisse", 0}}, 2,
                                               [&](const int& v) { tape = v; }),
                           390));
            const Rect barre = t.rectDe(t.parType<BarreBas<int>>());
            // The 2-px border on whole device pixels (2.5 device pixels become 2 at r = 1.25).
            const double bordure = std::floor(2 * r) / r;
            EXPECT_NEAR(barre.hauteur, bordure + 6 + 54 + std::max(encart, 12.0), 1e-9);
            EXPECT_NE(t.parTexte("Alertes (3)"), nullptr);
            EXPECT_NE(t.parTexte("Salle"), nullptr);
            // Three items of 126 px; the selected one's red bar is centred at the top of its 54 px.
            const double milieu = 6 + 126 + 63;
            const double yBarre = 100 + bordure + 6 + (54 - (4 + 2 + 19.5)) / 2 + 2;
            EXPECT_TRUE(proche(t.pixelLogique(milieu, yBarre), QColor(0xE6, 0x3B, 0x2E), 3));
            EXPECT_TRUE(blanc(t.pixelLogique(6 + 63, yBarre)));
            // The 2-px border at the top, inside the box.
            EXPECT_TRUE(proche(t.pixelLogique(200, 100.5), QColor(0xE1, 0xE7, 0xF5), 2));
            t.taper(Decalage{milieu, 100 + 8 + 45});
            EXPECT_EQ(tape, 2); // the selected item too
            t.taper(Decalage{6 + 2 * 126 + 63, 100 + 8 + 5});
            EXPECT_EQ(tape, 3);
        }
}

namespace {
struct EcranOnglets {
    Testeur t{{800, 600}, 1.5};
    EcranOnglets() {
        chargerPolices();
        t.monter(cree<Navigateur>(cree<Constructeur>(
            [](Contexte&) -> PtrElement { return boite({.couleur = 0xFFFFFFFF}); }, "page")));
    }
};
} // namespace

TEST(KitChoisirTable, TilesInRowsOfThreeAndTheChosenMap) {
    EcranOnglets e;
    auto r = e.t.suivre(choisirTable(*e.t.parCle("page"), "Déplacer vers", {"T1", "T2", "T3", "T4"}));
    e.t.avancer(300ms);
    EXPECT_NE(e.t.parTexte("Déplacer vers"), nullptr);
    const Rect t1 = e.t.rectDe(e.t.parTexte("T1")), t3 = e.t.rectDe(e.t.parTexte("T3")),
               t4 = e.t.rectDe(e.t.parTexte("T4"));
    EXPECT_NEAR(t1.haut(), t3.haut(), 1e-9);
    EXPECT_GT(t4.haut(), t1.bas());
    EXPECT_NEAR(t4.centre().dx, t1.centre().dx, 1e-9);
    // (400 − 16) / 3 = 128 wide tiles, 8 apart.
    EXPECT_NEAR(t3.centre().dx - t1.centre().dx, 2 * (128 + 8), 1e-9);
    e.t.taper(e.t.parTexte("T3"));
    EXPECT_TRUE(r->fini);
    ASSERT_TRUE(r->valeur);
    EXPECT_EQ(*r->valeur, 2u);
}

TEST(KitChoisirTable, NoTableAndOnlyTheCloseButton) {
    EcranOnglets e;
    auto r = e.t.suivre(choisirTable(*e.t.parCle("page"), "Fusionner avec", {}));
    e.t.avancer(300ms);
    EXPECT_NE(e.t.parTexte("Aucune table possible."), nullptr);
    e.t.taper(e.t.parTexte("Fermer"));
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
}
