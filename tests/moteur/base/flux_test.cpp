/*
 * Checks Flux, which delivers each emitted value to its listeners, and Abonnement, the handle
 * whose cancellation, destruction or reassignment removes a listener. The cases cover plain
 * delivery, moving a handle, listeners that cancel, add or destroy during emettre, and a handle
 * that outlives its stream.
 */
#include "moteur/base/flux.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using moteur::Abonnement;
using moteur::Flux;

TEST(Flux, ChaqueEcouteurRecoitChaqueValeurJusquASonDesabonnement) {
    Flux<int> flux;
    std::vector<std::string> recus;
    auto a = flux.ecouter([&](const int& v) { recus.push_back("a" + std::to_string(v)); });
    {
        // b is destroyed at the end of this block, which unsubscribes it: it hears 1 but not 2.
        auto b = flux.ecouter([&](const int& v) { recus.push_back("b" + std::to_string(v)); });
        flux.emettre(1);
        EXPECT_EQ(flux.nombreEcouteurs(), 2u);
    }
    flux.emettre(2);
    a.annuler();
    EXPECT_FALSE(a.actif());
    // With both gone, 3 reaches no one and the count is back to 0.
    flux.emettre(3);
    EXPECT_EQ(recus, (std::vector<std::string>{"a1", "b1", "a2"}));
    EXPECT_EQ(flux.nombreEcouteurs(), 0u);
}

TEST(Flux, DeplacerUnAbonnementLeGardeActifUneSeuleFois) {
    Flux<int> flux;
    int appels = 0;
    Abonnement garde;
    {
        auto a = flux.ecouter([&](const int&) { ++appels; });
        // The moved-from handle dies at the block's end without cancelling the listener now held
        // by garde.
        garde = std::move(a);
    }
    flux.emettre(0);
    EXPECT_EQ(appels, 1);
    garde = flux.ecouter([&](const int&) { appels += 10; }); // the old subscription is cancelled
    flux.emettre(0);
    // 1 + 10: the first listener no longer runs.
    EXPECT_EQ(appels, 11);
}

// Listeners that change the list while a value is being delivered.
TEST(Flux, ModificationsPendantUneEmission) {
    Flux<int> flux;
    std::vector<std::string> recus;
    std::optional<Abonnement> premier, second, ajoute;
    premier = flux.ecouter([&](const int& v) {
        recus.push_back("premier" + std::to_string(v));
        premier.reset(); // cancels itself while running
        second.reset();  // and the next listener, which must not be called for this value
        if (!ajoute)
            ajoute = flux.ecouter([&](const int& w) { recus.push_back("ajoute" + std::to_string(w)); });
    });
    second = flux.ecouter([&](const int& v) { recus.push_back("second" + std::to_string(v)); });
    // For 1, second is cancelled before its turn and ajoute, added mid-emission, is not called;
    // for 2 only ajoute remains.
    flux.emettre(1);
    flux.emettre(2);
    EXPECT_EQ(recus, (std::vector<std::string>{"premier1", "ajoute2"}));
}

TEST(Flux, LeFluxPeutDisparaitreAvantLAbonnementOuPendantUneEmission) {
    Abonnement survivant;
    {
        Flux<std::string> flux;
        survivant = flux.ecouter([](const std::string&) {});
    }
    EXPECT_TRUE(survivant.actif());
    survivant.annuler(); // the stream is gone: nothing to do, nothing to crash

    auto flux = std::make_unique<Flux<int>>();
    int apres = 0;
    // This listener destroys the stream during emettre; b, next in line, must not run.
    auto a = flux->ecouter([&](const int&) { flux.reset(); });
    auto b = flux->ecouter([&](const int&) { ++apres; });
    flux->emettre(1);
    EXPECT_EQ(flux, nullptr);
    EXPECT_EQ(apres, 0);
}
