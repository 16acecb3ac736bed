// The state container and the router in the element tree: a watching element rebuilds on a change
// of what it watched and on nothing else; the router's view follows a state through the redirect.
#include "../outils.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/microtaches.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/modales.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/navigation/vue_routeur.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;
using namespace std::chrono_literals;

namespace {

// An int notifier starting at 0; `poser` sets its state through `poserEtat`.
struct Nombre : Notifier<int> {
    int construire() override { return 0; }
    void poser(int v) { poserEtat(v); }
};
// Each provider names its own slot in a container, so changes to one reach only the watchers of
// that one.
const FournisseurNotifier<Nombre> surveilleProvider;
const FournisseurNotifier<Nombre> autreProvider;
const FournisseurNotifier<Nombre> connecteProvider;

TEST(NavigationConsommateur, RebuildsOnAWatchedChangeOnly) {
    Testeur t;
    int constructions = 0;
    Conteneur* conteneur = nullptr;
    // The consumer's builder counts its runs and keeps the container found above it for the steps
    // below.
    t.monter(cree<PorteeEtat>(cree<Consommateur>([&](Contexte& ctx, Surveillant& s) -> PtrElement {
        ++constructions;
        conteneur = &PorteeEtat::de(ctx);
        // Reading gives the value without subscribing, so changes to this provider must not
        // rebuild the consumer.
        conteneur->lire(autreProvider); // read, not watched
        // The key carries the watched value, so each rebuild can be seen by key.
        return boite(10, 10, 0xFF1F4FD1, Cle("v" + std::to_string(s.surveiller(surveilleProvider))));
    })));
    ASSERT_EQ(constructions, 1);
    ASSERT_NE(t.parCle("v0"), nullptr);

    // A change to the provider that was only read leaves the build count at 1.
    conteneur->notifier(autreProvider).poser(5);
    t.pomper();
    EXPECT_EQ(constructions, 1);

    conteneur->notifier(surveilleProvider).poser(1);
    // Two changes before the queue is pumped lead to a single rebuild, which sees the last value,
    // 2.
    conteneur->notifier(surveilleProvider).poser(2); // two changes, one rebuild
    t.pomper();
    EXPECT_EQ(constructions, 2);
    EXPECT_NE(t.parCle("v2"), nullptr);

    // Setting the value it already has does not notify, so no rebuild follows.
    conteneur->notifier(surveilleProvider).poser(2); // the same value
    t.pomper();
    EXPECT_EQ(constructions, 2);
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(NavigationConsommateur, TheOwnContainerSchedulesOnTheEngineQueue) {
    Testeur t;
    Conteneur* conteneur = nullptr;
    t.monter(cree<PorteeEtat>(cree<Constructeur>([&](Contexte& ctx) {
        conteneur = &PorteeEtat::de(ctx);
        return boite(10, 10);
    })));
    bool fait = false;
    // Scheduled work waits on the engine's microtask queue and runs only when that queue is
    // emptied.
    conteneur->planifier([&] { fait = true; });
    EXPECT_FALSE(fait);
    microtaches::vider();
    EXPECT_TRUE(fait);

    // Mounting a plain box removes the scope and the container it owns; the test then requires no
    // error from that.
    t.monter(boite(10, 10)); // the scope goes, and its container with it
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(NavigationVueRouteur, SwitchesPageOnAStateChangeThroughTheRedirect) {
    Testeur t;
    OrdonnanceurMicrotaches o;
    Conteneur c(o);
    // The redirect is consulted for every location: 0 in the connection provider sends to
    // "/connexion", any other value to "/service".
    Routeur routeur({"/", "/connexion", "/service"}, [&](const std::string&) -> std::optional<std::string> {
        return c.lire(connecteProvider) ? "/service" : "/connexion";
    });
    // Makes the router run its redirect again whenever the connection provider changes.
    routeur.relance().suivre(c, connecteProvider);
    int constructionsPage = 0;
    auto pages = [&](Contexte&, const std::string& lieu) -> PtrElement {
        ++constructionsPage;
        return boite(800, 600, 0xFFFFFFFF, Cle("page" + lieu));
    };
    // The scope is handed the outside container `c`, so the redirect and the tree share the same
    // state.
    t.monter(cree<PorteeEtat>(c, cree<VueRouteur>(routeur, pages)));
    ASSERT_NE(t.parCle("page/connexion"), nullptr);

    auto r = t.suivre(
        ouvrirDialogueRoute<int>(*t.parCle("page/connexion"), [](Contexte&) { return boite(10, 10); }));
    t.avancer(200ms);
    t.pomper();
    EXPECT_EQ(constructionsPage, 1); // opening a route leaves the page alone

    // The new value sends the redirect to "/service": the page is swapped, and the dialog opened
    // on the old location is closed with no value.
    c.notifier(connecteProvider).poser(1);
    t.pomper();
    EXPECT_EQ(t.parCle("page/connexion"), nullptr);
    EXPECT_NE(t.parCle("page/service"), nullptr);
    EXPECT_TRUE(r->fini); // the routes of the old location are closed
    EXPECT_EQ(r->valeur, std::nullopt);
    EXPECT_TRUE(t.routes().empty());

    // 2 is still non-zero, so the location stays on "/service" and the page builder does not run
    // again.
    c.notifier(connecteProvider).poser(2); // the rule stays on /service: no new page
    t.pomper();
    EXPECT_EQ(constructionsPage, 2);
    EXPECT_TRUE(t.erreurs.empty());
    // The tree still refers to `routeur` and `c`, which are destroyed before the harness because
    // they were declared after it; mounting a plain box removes those references first.
    t.monter(boite(1, 1));
}

} // namespace

namespace {

TEST(NavigationRacine, TheApplicationRootPutsItAllTogether) {
    Testeur t;
    OrdonnanceurMicrotaches o;
    Conteneur c(o);
    Routeur routeur({"/"}, [](const std::string&) { return std::nullopt; });
    StyleTexte style;
    style.taille = 16;
    style.couleur = QColor(0x10, 0x20, 0x4F);
    int touchers = 0;
    std::optional<StyleTexte> styleDansLaRoute;
    // The third argument is drawn above every route, which the green pixel at (10, 10) checks
    // below.
    auto toucher = std::make_shared<DetecteurGestes>(cree<VueRouteur>(
        routeur, [](Contexte&, const std::string&) { return boite(800, 600, 0xFFFFFFFF, "page"); },
        cree<Positionne>(Bords{.gauche = 0, .haut = 0}, boite(40, 40, 0xFF00AA00))));
    // With the translucent behaviour the detector counts taps that also reach what lies under it,
    // both on the dialog's card and on its barrier.
    toucher->comportement = Comportement::translucide;
    toucher->surTapeBas = [&](Decalage) { ++touchers; };
    t.monter(cree<PorteeEtat>(c, cree<StyleTexteDefaut>(style, toucher)));

    auto r = t.suivre(ouvrirDialogueRoute<int>(*t.parCle("page"), [&](Contexte&) -> PtrElement {
        return cree<Centrer>(cree<Constructeur>([&](Contexte& ctx) {
            // Built inside the route, this reads the default text style set above the router,
            // which the route is expected to inherit.
            styleDansLaRoute = StyleTexteDefaut::de(ctx);
            return tape(boite(100, 100, 0xFFD12F2F, "carte"), [] {});
        }));
    }));
    t.avancer(200ms);
    t.taper(t.parCle("carte"));
    // A tap on the dialog's barrier, outside the centred card, still counts as a tap-down.
    t.taper(Decalage{700, 500}); // on the barrier
    EXPECT_EQ(touchers, 2);
    ASSERT_TRUE(styleDansLaRoute);
    EXPECT_EQ(*styleDansLaRoute, style);
    EXPECT_EQ(t.pixelLogique(10, 10), QColor(0x00, 0xAA, 0x00)); // the toast layer above the dialog
    EXPECT_EQ(t.pixelLogique(400, 300), QColor(0xD1, 0x2F, 0x2F));
    EXPECT_FALSE(r->fini);
    // Removes the tree before `routeur`, `c` and `o` go out of scope, for the same reason as in
    // the router test above.
    t.monter(boite(1, 1));
}

} // namespace
