// The window shows its view on requested frames only, and a coroutine that outlives its screen
// sees through its guard that the screen is gone.
#include "commun/attendre.h"
#include "moteur/animation/implicite.h"
#include "moteur/elements/composants.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/lancer.h"
#include "moteur/integration/fenetre.h"
#include "moteur/integration/vue.h"
#include "outils.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;
using namespace std::chrono_literals;

// Mounts one centred box, waits for its first frame, then checks that an idle pause adds no frame
// while mounting a changed tree adds one.
TEST(Fenetre, ImagesSeulementSurDemande) {
    Fenetre f;
    f.resize(200, 100);
    f.monter(cree<Centrer>(boite(20, 20)));
    f.show();
    ASSERT_TRUE(essai::attendreQue([&] { return f.vue().nombreImages() >= 1; }));
    const int images = f.vue().nombreImages();
    // The predicate never holds, so this call only lets the event loop run until its limit of 100
    // passes; any frame counted meanwhile would be one nobody asked for.
    essai::attendreQue([] { return false; }, 100);
    EXPECT_EQ(f.vue().nombreImages(), images) << "nothing changed, nothing drawn";
    // A 30-wide box instead of 20 changes the tree, which must ask for a new frame.
    f.monter(cree<Centrer>(boite(30, 20)));
    ASSERT_TRUE(essai::attendreQue([&] { return f.vue().nombreImages() > images; }));
}

TEST(Fenetre, UneAnimationRecoitDesImagesJusquASaFinPuisPlusAucune) {
    Fenetre f;
    f.resize(200, 100);
    // Each call builds the same top-left tree whose animated offset targets `dx`; mounting 100
    // after 0 starts a 120 ms move.
    auto ecran = [](double dx) {
        return cree<Aligner>(Alignement::hautGauche(),
                             cree<Anime>(ValeursAnimees{{dx, 0}, 1, 1, std::nullopt}, 120ms, boite(20, 20)));
    };
    f.monter(ecran(0));
    f.show();
    ASSERT_TRUE(essai::attendreQue([&] { return f.vue().nombreImages() >= 1; }));
    const int avant = f.vue().nombreImages();
    f.monter(ecran(100));
    // Walks down from the view's root, keeping at each level the last child visited, until it
    // reaches the translation render object the animation drives.
    auto* rendu = [&] {
        RenduBoite* r = f.vue().rendu();
        while (r && !dynamic_cast<RenduTranslationEchelle*>(r)) {
            RenduBoite* suivant = nullptr;
            r->visiterEnfants([&](RenduBoite& e) { suivant = &e; });
            r = suivant;
        }
        return static_cast<RenduTranslationEchelle*>(r);
    }();
    ASSERT_NE(rendu, nullptr);
    ASSERT_TRUE(essai::attendreQue([&] { return rendu->effective().dx() == 100; }, 5000));
    // A 120 ms move should span several window frames, hence at least 3 new ones.
    EXPECT_GE(f.vue().nombreImages() - avant, 3) << "the animation moved on the window's frames";
    const int fin = f.vue().nombreImages();
    essai::attendreQue([] { return false; }, 150);
    EXPECT_EQ(f.vue().nombreImages(), fin) << "idle: no frame asked for";
}

namespace {

// The guard is copied in before the sleep and tested after it, so the increment happens only if
// the screen's state is still there.
QCoro::Task<> chargerPuisAfficher(Garde garde, int* touche, std::chrono::milliseconds delai) {
    co_await QCoro::sleepFor(delai);
    if (!garde) co_return; // the screen went away meanwhile
    ++*touche;
}

class Ecran : public ElementAvecEtat {
public:
    explicit Ecran(Garde* g) : g(g) {}
    std::unique_ptr<State> creerEtat() const override;
    Garde* g;
};

class EtatEcran : public StateDe<Ecran> {
public:
    // Hands the state's own guard out through the pointer the element carries, so the test holds
    // the guard of the mounted screen.
    void initialiser() override { *element().g = garde(); }
    PtrElement construire(Contexte&) override { return boite(10, 10); }
};

std::unique_ptr<State> Ecran::creerEtat() const {
    return std::make_unique<EtatEcran>();
}

} // namespace

TEST(Garde, UneCoroutineVoitQueSonEcranEstParti) {
    Garde garde;
    int touche = 0;
    Testeur t;
    t.monter(cree<Ecran>(&garde));
    auto encore = chargerPuisAfficher(garde, &touche, 10ms);
    auto partie = chargerPuisAfficher(garde, &touche, 300ms);
    essai::attendre(std::move(encore));
    EXPECT_EQ(touche, 1);
    t.monter(boite(1, 1));
    essai::attendre(std::move(partie));
    EXPECT_EQ(touche, 1);
}

TEST(Garde, UneCoroutineLanceeSansAttenteRemetSonExceptionAuCrochet) {
    Testeur t;
    bool finie = false;
    // Nobody awaits this task, so the message of the exception it throws after setting `finie` has
    // to end up in `t.erreurs`, as checked below.
    lancer([](bool* finie) -> QCoro::Task<> {
        co_await QCoro::sleepFor(5ms);
        *finie = true;
        throw std::runtime_error("tâche en échec");
    }(&finie));
    ASSERT_TRUE(essai::attendreQue([&] { return finie; }));
    EXPECT_EQ(t.erreurs, std::vector<std::string>{"tâche en échec"});
}
