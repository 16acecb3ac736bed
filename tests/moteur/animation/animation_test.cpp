// Animation: curves, the controller on virtual time (values, statuses, reverse from midway), the
// ticker paced by frames (one step per frame, no frame asked for when idle), and the implicit tween
// (reaches its target, retargets from where it is, stops its ticker).
#include "../outils.h"
#include "moteur/animation/controleur.h"
#include "moteur/animation/implicite.h"
#include "moteur/animation/rappels_image.h"
#include "moteur/essai/testeur.h"
#include "moteur/integration/vue.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;
using namespace std::chrono_literals;

namespace {

// One curve case: its name for the trace and the expected outputs at 0.25, 0.5 and 0.75, each
// checked within 1e-3.
struct CasCourbe {
    const char* nom;
    Courbe courbe;
    double a25, a50, a75;
};

TEST(AnimationCourbes, CubicBeziersMatchTheirReferenceValues) {
    // The table mirrors itself: easeIn at 0.25 gives 0.0935 and easeOut at 0.75 gives 0.9065,
    // which is 1 − 0.0935; easeInOut sums to 1 across 0.25 and 0.75.
    const CasCourbe cas[] = {
        {"lineaire", courbes::lineaire, 0.25, 0.5, 0.75},
        {"ease", courbes::ease, 0.4085, 0.8024, 0.9605},
        {"easeIn", courbes::easeIn, 0.0935, 0.3154, 0.6219},
        {"easeOut", courbes::easeOut, 0.3781, 0.6846, 0.9065},
        {"easeInOut", courbes::easeInOut, 0.1292, 0.5, 0.8708},
        {"fastOutSlowIn", courbes::fastOutSlowIn, 0.2366, 0.7756, 0.9594},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.courbe.transformer(0), 0);
        EXPECT_EQ(c.courbe.transformer(1), 1);
        EXPECT_NEAR(c.courbe.transformer(0.25), c.a25, 1e-3);
        EXPECT_NEAR(c.courbe.transformer(0.5), c.a50, 1e-3);
        EXPECT_NEAR(c.courbe.transformer(0.75), c.a75, 1e-3);
        // The 100 samples must never decrease, so a dip anywhere between the checked points fails.
        double avant = 0;
        for (int i = 1; i <= 100; ++i) {
            const double v = c.courbe.transformer(i / 100.0);
            EXPECT_GE(v, avant);
            avant = v;
        }
    }
}

TEST(AnimationControleur, ValuesAndStatusesFollowVirtualTime) {
    Testeur t;
    // 100 ms with 16 ms ticks: each tick adds 0.16 to the progression, which follows time
    // linearly; only valeur goes through easeIn.
    ControleurAnimation c(100ms, courbes::easeIn);
    std::vector<StatutAnimation> statuts;
    int valeurs = 0;
    auto a = c.ecouterStatut([&](StatutAnimation s) { statuts.push_back(s); });
    auto b = c.ecouter([&] { ++valeurs; });

    c.enAvant();
    EXPECT_EQ(c.statut(), StatutAnimation::enAvant);
    t.avancer(48ms); // ticks at 16, 32 and 48 ms
    EXPECT_NEAR(c.progression(), 0.48, 1e-9);
    EXPECT_NEAR(c.valeur(), courbes::easeIn.transformer(0.48), 1e-9);
    EXPECT_EQ(valeurs, 3);

    // Reversing keeps the progression at 0.48 and runs it down at the same rate: two ticks in 32
    // ms give 0.48 − 0.32 = 0.16.
    c.enArriere(); // from where it is, back in the remaining 48 ms
    t.avancer(32ms);
    EXPECT_NEAR(c.progression(), 0.16, 1e-9);
    // 0.16 needs one more tick; the extra time checks that it stops at 0, not below, and reports
    // arrete rather than termine.
    t.avancer(100ms);
    EXPECT_EQ(c.progression(), 0);
    EXPECT_EQ(c.statut(), StatutAnimation::arrete);

    c.enAvant();
    t.avancer(200ms);
    EXPECT_EQ(c.valeur(), 1);
    EXPECT_EQ(statuts,
              (std::vector{StatutAnimation::enAvant, StatutAnimation::enArriere, StatutAnimation::arrete,
                           StatutAnimation::enAvant, StatutAnimation::termine}));
    EXPECT_EQ(t.horloge().enAttente(), 0u); // the ticker stopped at the end

    // A zero duration ends inside enAvant itself, with no virtual time passing.
    ControleurAnimation immediat(0ms);
    immediat.enAvant();
    EXPECT_EQ(immediat.statut(), StatutAnimation::termine);
    EXPECT_EQ(immediat.valeur(), 1);
}

TEST(AnimationControleur, ADestroyedControllerNeverTicksAgain) {
    Testeur t;
    int valeurs = 0;
    {
        // 300 ms, so the controller is still running when it is destroyed after 20 ms.
        auto c = std::make_unique<ControleurAnimation>(300ms);
        auto a = c->ecouter([&] { ++valeurs; });
        c->enAvant();
        t.avancer(20ms);
        a.annuler();
        // b is destroyed at the end of the block, after the controller, so a subscription
        // outliving its controller must be harmless too.
        auto b = c->ecouter([&] { ++valeurs; });
        c.reset();
    }
    const int avant = valeurs;
    // A full second covers the rest of the 300 ms; any tick left behind would raise valeurs or
    // leave a timer pending.
    t.avancer(1s);
    EXPECT_EQ(valeurs, avant);
    EXPECT_EQ(t.horloge().enAttente(), 0u);
}

TEST(AnimationImplicite, ReachesItsTargetAndRetargetsFromWhereItIs) {
    Testeur t({400, 300});
    // Each call builds a new tree with new target values; mounting it makes Anime tween towards
    // them over 80 ms.
    auto ecran = [](double dx, double echelle) {
        return cree<Aligner>(Alignement::hautGauche(),
                             cree<Anime>(ValeursAnimees{{dx, 0}, echelle, 1, std::nullopt}, 80ms,
                                         boite(100, 50, 0xFF1F4FD1, "boite")));
    };
    t.monter(ecran(0, 1));
    auto rendu = [&] {
        return static_cast<RenduTranslationEchelle*>(t.renduDe(t.parType<TranslationEchelle>()));
    };
    EXPECT_EQ(rendu()->effective().dx(), 0);

    t.monter(ecran(80, 1));
    t.avancer(32ms);
    // Two 16 ms ticks of an 80 ms tween from 0 to 80 give 32/80 of the way, 32 px, and rectDe
    // reports the same x as the render object.
    EXPECT_NEAR(rendu()->effective().dx(), 32, 1e-9);
    EXPECT_EQ(t.rectDe(t.parCle("boite")).x, 32);

    t.monter(ecran(0, 1)); // back from 32, over a full duration
    t.avancer(48ms);
    // The new tween starts at 32, not 0 or 80, and still lasts 80 ms: after 48 ms, 32 × 0.4 =
    // 12.8.
    EXPECT_NEAR(rendu()->effective().dx(), 32 * (1 - 48.0 / 80), 1e-9);
    t.avancer(100ms);
    EXPECT_EQ(rendu()->effective().dx(), 0);

    // A 100 × 50 box scaled to 0.98 about its centre: width 98, and x = 50 − 49 = 1.
    t.monter(ecran(0, 0.98)); // a press: scaled about the centre
    t.avancer(200ms);
    const Rect r = t.rectDe(t.parCle("boite"));
    EXPECT_NEAR(r.largeur, 98, 1e-9);
    EXPECT_NEAR(r.x, 1, 1e-9);
    EXPECT_FALSE(t.vue().imageDemandee());
    EXPECT_EQ(t.horloge().enAttente(), 0u);

    // Unmounted midway: its ticker goes with it.
    t.monter(ecran(50, 0.98));
    t.avancer(16ms);
    // The tree is replaced 16 ms into a tween; the 500 ms after must find no timer left by the
    // removed Anime.
    t.monter(boite(10, 10));
    t.avancer(500ms);
    EXPECT_EQ(t.horloge().enAttente(), 0u);
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(AnimationImplicite, ColoursAndOpacityInterpolate) {
    const ValeursAnimees a{{0, 0}, 1, 0, Couleur(0xFF000000)};
    const ValeursAnimees b{{10, 20}, 2, 1, Couleur(0xFFFF8040)};
    // Halfway, each channel meets in the middle: red 0x00 to 0xFF gives 0x80, green 0x00 to 0x80
    // gives 0x40, blue 0x00 to 0x40 gives 0x20.
    const auto m = ValeursAnimees::interpoler(a, b, 0.5);
    EXPECT_EQ(m.translation, (Decalage{5, 10}));
    EXPECT_EQ(m.echelle, 1.5);
    EXPECT_EQ(m.opacite, 0.5);
    EXPECT_EQ(m.couleur, Couleur(0xFF804020));
    // No colour on one side: a fade of the other.
    const auto f = ValeursAnimees::interpoler({}, b, 0.5);
    EXPECT_EQ(f.couleur->alpha(), 128);
    EXPECT_EQ(f.couleur->rouge(), 0xFF);
    EXPECT_FALSE(ValeursAnimees::interpoler(b, {}, 1).couleur);

    Testeur t({200, 200});
    auto ecran = [](Couleur c) {
        return cree<Anime>(ValeursAnimees{{}, 1, 1, c}, 100ms, cree<BoiteTaillee>(200.0, 200.0));
    };
    t.monter(ecran(0xFF000000));
    t.monter(ecran(0xFFFFFFFF));
    t.avancer(48ms);
    // Linear over 100 ms: 48 ms gives 255 × 0.48 = 122.4, read as 122.
    EXPECT_EQ(t.pixelLogique(100, 100), QColor(122, 122, 122));
    t.avancer(100ms);
    EXPECT_EQ(t.pixelLogique(100, 100), QColor(255, 255, 255));
}

TEST(AnimationCadence, OneStepPerFrameThenNoFrameIsAskedFor) {
    Testeur t({200, 100});
    int demandes = 0;
    t.vue().surDemandeImage = [&] { ++demandes; };
    auto ecran = [](double dx) {
        return cree<Aligner>(Alignement::hautGauche(),
                             cree<Anime>(ValeursAnimees{{dx, 0}, 1, 1, std::nullopt}, 100ms,
                                         boite(20, 20, 0xFF1F4FD1, "boite")));
    };
    t.monter(ecran(0));
    // Mounting a new target asks the view for a frame and marks it as an animation frame.
    t.monter(ecran(100));
    EXPECT_GT(demandes, 0);
    EXPECT_TRUE(t.vue().imageAnimationDemandee());

    // Each frame moves the box once, and the box only moves on frames.
    std::vector<double> positions;
    const int images = t.vue().nombreImages();
    for (int i = 0; i < 8; ++i) {
        // Steps at 16 to 96 ms move the box 16 px each; at 112 ms the 100 ms tween is over, so x
        // clamps to 100 and stays there at 128 ms.
        t.avancer(16ms);
        positions.push_back(t.rectDe(t.parCle("boite")).x);
    }
    EXPECT_EQ(t.vue().nombreImages() - images, 7); // 16 ms apart; the last one at 112 ms is not needed
    EXPECT_EQ(positions, (std::vector<double>{16, 32, 48, 64, 80, 96, 100, 100}));

    // Finished: nothing is asked for any more, whatever time passes.
    EXPECT_FALSE(rappelsImage::enAttente());
    demandes = 0;
    const int apres = t.vue().nombreImages();
    // Two seconds with no request and no new frame: a finished tween leaves no frame callback
    // pending.
    t.avancer(2s);
    EXPECT_EQ(demandes, 0);
    EXPECT_EQ(t.vue().nombreImages(), apres);
    EXPECT_FALSE(t.vue().imageAnimationDemandee());
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(AnimationCadence, AListenerMayDestroyItsControllerDuringAStep) {
    Testeur t;
    auto c = std::make_unique<ControleurAnimation>(100ms);
    ControleurAnimation voisin(100ms); // ticks in the same frame, after the destroyed one
    int pas = 0;
    // The listener frees its own controller from inside the step; the frame must still go on to
    // voisin.
    auto a = c->ecouter([&] { c.reset(); });
    auto b = voisin.ecouter([&] { ++pas; });
    c->enAvant();
    voisin.enAvant();
    t.avancer(16ms);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(pas, 1);
    t.avancer(200ms);
    EXPECT_EQ(voisin.statut(), StatutAnimation::termine);
    EXPECT_FALSE(rappelsImage::enAttente());
    EXPECT_TRUE(t.erreurs.empty());
}

} // namespace
