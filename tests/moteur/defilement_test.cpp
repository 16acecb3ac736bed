// Scroll views: clamping, shrink-wrapping inside a maximum height, content at least as tall as the
// viewport, horizontal scrolling, scrolling that repaints without laying out, and the clip that follows
// whether the content overflows.
#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/elements/flex.h"
#include "moteur/essai/testeur.h"
#include "moteur/integration/vue.h"
#include "outils.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;

namespace {
std::shared_ptr<DefilementSimple> defilement(PtrElement contenu, std::shared_ptr<ControleurDefilement> c,
                                             Axe axe = Axe::vertical, bool auMoins = false) {
    auto d = std::make_shared<DefilementSimple>(std::move(contenu), axe, "d");
    d->controleur = std::move(c);
    d->auMoinsLaVue = auMoins;
    return d;
}
} // namespace

TEST(Defilement, SeResserreDansUneHauteurMaximale) {
    struct Cas {
        double contenu, attendu, maximum;
    };
    for (const Cas& c : {Cas{100, 100, 0}, Cas{500, 200, 300}, Cas{200, 200, 0}}) {
        auto ctrl = std::make_shared<ControleurDefilement>();
        Testeur t({300, 400}, 1.25);
        t.monter(cree<Aligner>(
            Alignement::hautGauche(),
            cree<BoiteContrainte>(Contraintes{0, 300, 0, 200}, defilement(boite(300, c.contenu), ctrl))));
        EXPECT_EQ(t.rectDe(t.parCle("d")).hauteur, c.attendu) << c.contenu;
        EXPECT_EQ(ctrl->maximum(), c.maximum);
    }
}

TEST(Defilement, ContenuAuMoinsAussiHautQueLaVue) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    Testeur t({300, 400}, 1);
    auto col =
        colonne({boite(300, 50), cree<Etendu>(cree<Remplisseur>()), boite(300, 50, 0xFF000000, "pied")}, 0,
                AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
    // Without the option, a flexible column in an unbounded height keeps its children's size.
    t.monter(defilement(cree<HauteurIntrinseque>(col), ctrl, Axe::vertical, true));
    EXPECT_EQ(t.rectDe(t.parCle("pied")).y, 350) << "the footer sits at the bottom of the view";
    EXPECT_EQ(ctrl->maximum(), 0);
}

TEST(Defilement, HorizontalEtBornes) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    Testeur t({300, 100}, 2);
    t.monter(
        defilement(rangee({boite(400, 50, 0xFFFF0000), boite(240, 50, 0xFF0000FF, "fin")}, 0,
                          AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min),
                   ctrl, Axe::horizontal));
    EXPECT_EQ(ctrl->maximum(), 340);
    t.glisser({200, 20}, {-100, 0});
    EXPECT_EQ(ctrl->position(), 100);
    t.glisser({200, 20}, {0, -100}); // across the axis: nothing
    EXPECT_EQ(ctrl->position(), 100);
    t.molette({100, 20}, {0, 1000}); // a vertical wheel scrolls a horizontal view
    EXPECT_EQ(ctrl->position(), 340);
    EXPECT_EQ(t.rectDe(t.parCle("fin")).x, 60);
    EXPECT_EQ(t.pixelLogique(100, 20), QColor(0, 0, 255));
    EXPECT_EQ(t.pixelLogique(50, 20), QColor(255, 0, 0));
    EXPECT_EQ(t.pixelLogique(100, 70), QColor(255, 255, 255));
}

TEST(Defilement, DefilerRepeintSansRemettreEnPage) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    Enfants e;
    for (int i = 0; i < 20; ++i)
        e.push_back(boite(300, 50, i % 2 ? 0xFF000000 : 0xFFFFD23F, i));
    Testeur t({300, 200}, 1.5);
    t.monter(defilement(colonne(e), ctrl));
    RenduBoite* col = t.renduDe(t.parType<Flex>());
    const int l = col->nombreMisesEnPage();
    ctrl->allerA(75);
    EXPECT_EQ(t.pomper(), 1);
    EXPECT_EQ(col->nombreMisesEnPage(), l);
    EXPECT_EQ(t.pixelLogique(10, 10), QColor(0, 0, 0));          // child 1 (black) from 50 to 100 → -25..25
    EXPECT_EQ(t.pixelLogique(10, 30), QColor(0xFF, 0xD2, 0x3F)); // child 2 (yellow) from 25
    ctrl->allerA(10000);
    t.pomper();
    EXPECT_EQ(ctrl->position(), 800);
}

TEST(Defilement, DefilerNeRepeintQueLaVue) {
    auto ctrl = std::make_shared<ControleurDefilement>();
    Enfants e;
    for (int i = 0; i < 20; ++i)
        e.push_back(boite(200, 50, i % 2 ? 0xFF000000 : 0xFFFFD23F));
    Testeur t({200, 400}, 1.25);
    // A header, the scroll view (100 to 300), a footer.
    t.monter(colonne({boite(200, 100, 0xFF1F4FD1, "entete"), cree<Etendu>(defilement(colonne(e), ctrl)),
                      boite(200, 100, 0xFFE63B2E)}));
    ctrl->allerA(30);
    QImage image = t.image();
    const QRegion repeint = t.vue().produireImage(image);
    // The view spans device rows 125 to 374; antialiased edges may take two more pixels each side.
    EXPECT_GE(repeint.boundingRect().top(), 123);
    EXPECT_LE(repeint.boundingRect().bottom(), 376);
    EXPECT_FALSE(repeint.isEmpty());
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(0x1F, 0x4F, 0xD1)) << "the header was left as it was";
}

TEST(Defilement, UnContenuQuiRaccourcitRamenePositionEtPeinture) {
    // Scrolled to the end of 1 000 px, the content shrinks to 600: the position comes back to 400 and the
    // view shows its content there, the parts that did not change as well.
    auto ctrl = std::make_shared<ControleurDefilement>();
    Testeur t({300, 200}, 1.5);
    const auto page = [&](double bas) {
        return defilement(colonne({boite(300, 300, 0xFF1F4FD1), boite(300, 300, 0xFFFFD23F),
                                   boite(300, bas, 0xFFE63B2E, "bas")}),
                          ctrl);
    };
    t.monter(page(400));
    ctrl->allerA(800);
    t.pomper();
    t.monter(page(0));
    EXPECT_EQ(ctrl->position(), 400);
    EXPECT_EQ(t.pixelLogique(10, 10), QColor(0xFF, 0xD2, 0x3F));
    // As a view drawn afresh at that position.
    Testeur neuf({300, 200}, 1.5);
    neuf.monter(page(0));
    EXPECT_EQ(ctrl->position(), 400);
    EXPECT_TRUE(neuf.image() == t.image());
}

TEST(Defilement, UnContenuQuiCesseOuCommenceDeDeborderChangeSaDecoupe) {
    // A card whose hard shadow reaches past the view's right edge, above a box whose height decides
    // whether the content overflows: clipped while it does, the shadow shows once it fits and goes
    // again when it overflows anew, though the card itself neither moves nor changes.
    const auto page = [](double bas) {
        DecorationBoite carte{.couleur = 0xFFFFFFFF, .ombres = {OmbreBoite{.couleur = 0xFF10204F, .decalage = {4, 4}}}};
        return cree<Rembourrage>(
            Marges::toutes(20),
            defilement(colonne({cree<BoiteTaillee>(260, 60, cree<BoiteDecoree>(carte)), boite(260, bas)}, 8),
                       std::make_shared<ControleurDefilement>()));
    };
    for (const double r : {1.0, 1.5})
        for (const auto& [avant, apres] : {std::pair{300.0, 20.0}, std::pair{20.0, 300.0}}) {
            SCOPED_TRACE(testing::Message() << "r = " << r << ", " << avant << " puis " << apres);
            Testeur t({300, 200}, r);
            t.monter(page(avant));
            t.monter(page(apres));
            Testeur neuf({300, 200}, r);
            neuf.monter(page(apres));
            EXPECT_TRUE(neuf.image() == t.image());
            EXPECT_EQ(t.pixelLogique(282, 40) == QColor(0x10, 0x20, 0x4F), apres < avant);
        }
}

TEST(Defilement, LaMoletteFaitDefilerAussiAuDessusDUnVide) {
    // Boxes 50 high with 50 of nothing between them: the wheel and the drag work over the gaps too,
    // and a wheel over a gap is not lost for the rest of the way down.
    auto ctrl = std::make_shared<ControleurDefilement>();
    Enfants e;
    for (int i = 0; i < 10; ++i) {
        e.push_back(boite(300, 50));
        e.push_back(cree<BoiteTaillee>(std::nullopt, 50.0));
    }
    Testeur t({300, 200}, 1);
    t.monter(defilement(colonne(e), ctrl));
    t.molette({150, 75}, {0, 30});
    EXPECT_EQ(ctrl->position(), 30);
    for (int i = 0; i < 10; ++i)
        t.molette({150, 75}, {0, 40});
    EXPECT_EQ(ctrl->position(), 430);
    t.glisser({150, 130}, {0, -100}); // 130 + 430: in a gap
    EXPECT_EQ(ctrl->position(), 530);
}
