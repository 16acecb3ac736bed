// The state container and the router in the element tree: a watching element rebuilds on a change
// of what it watched and on nothing else; the router's view follows a state through the redirect.
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/microtaches.h"
#include "moteur/navigation/modales.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/navigation/vue_routeur.h"
#include "../outils.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;
using namespace std::chrono_literals;

namespace {

struct Nombre : Notifier<int> {
    int construire() override { return 0; }
    void poser(int v) { poserEtat(v); }
};
const FournisseurNotifier<Nombre> surveilleProvider;
const FournisseurNotifier<Nombre> autreProvider;
const FournisseurNotifier<Nombre> connecteProvider;

TEST(NavigationConsommateur, RebuildsOnAWatchedChangeOnly) {
    Testeur t;
    int constructions = 0;
    Conteneur* conteneur = nullptr;
    t.monter(cree<PorteeEtat>(cree<Consommateur>([&](Contexte& ctx, Surveillant& s) -> PtrElement {
        ++constructions;
        conteneur = &PorteeEtat::de(ctx);
        conteneur->lire(autreProvider); // read, not watched
        return boite(10, 10, 0xFF1F4FD1, Cle("v" + std::to_string(s.surveiller(surveilleProvider))));
    })));
    ASSERT_EQ(constructions, 1);
    ASSERT_NE(t.parCle("v0"), nullptr);

    conteneur->notifier(autreProvider).poser(5);
    t.pomper();
    EXPECT_EQ(constructions, 1);

    conteneur->notifier(surveilleProvider).poser(1);
    conteneur->notifier(surveilleProvider).poser(2); // two changes, one rebuild
    t.pomper();
    EXPECT_EQ(constructions, 2);
    EXPECT_NE(t.parCle("v2"), nullptr);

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
    conteneur->planifier([&] { fait = true; });
    EXPECT_FALSE(fait);
    microtaches::vider();
    EXPECT_TRUE(fait);

    t.monter(boite(10, 10)); // the scope goes, and its container with it
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(NavigationVueRouteur, SwitchesPageOnAStateChangeThroughTheRedirect) {
    Testeur t;
    OrdonnanceurMicrotaches o;
    Conteneur c(o);
    Routeur routeur({"/", "/connexion", "/service"}, [&](const std::string&) -> std::optional<std::string> {
        return c.lire(connecteProvider) ? "/service" : "/connexion";
    });
    routeur.relance().suivre(c, connecteProvider);
    int constructionsPage = 0;
    auto pages = [&](Contexte&, const std::string& lieu) -> PtrElement {
        ++constructionsPage;
        return boite(800, 600, 0xFFFFFFFF, Cle("page" + lieu));
    };
    t.monter(cree<PorteeEtat>(c, cree<VueRouteur>(routeur, pages)));
    ASSERT_NE(t.parCle("page/connexion"), nullptr);

    auto r = t.suivre(ouvrirDialogueRoute<int>(*t.parCle("page/connexion"), [](Contexte&) { return boite(10, 10); }));
    t.avancer(200ms);
    t.pomper();
    EXPECT_EQ(constructionsPage, 1); // opening a route leaves the page alone

    c.notifier(connecteProvider).poser(1);
    t.pomper();
    EXPECT_EQ(t.parCle("page/connexion"), nullptr);
    EXPECT_NE(t.parCle("page/service"), nullptr);
    EXPECT_TRUE(r->fini); // the routes of the old location are closed
    EXPECT_EQ(r->valeur, std::nullopt);
    EXPECT_TRUE(t.routes().empty());

    c.notifier(connecteProvider).poser(2); // the rule stays on /service: no new page
    t.pomper();
    EXPECT_EQ(constructionsPage, 2);
    EXPECT_TRUE(t.erreurs.empty());
    t.monter(boite(1, 1));
}

} // namespace
