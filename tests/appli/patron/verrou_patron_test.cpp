// On a shared staff device, the staff lock closes the owner space: its session is signed out and
// no owner sheet stays over the staff screen.
#include "appli/ecrans/appli_essai.h"

#include "etat/equipe.h"
#include "etat/patron.h"
#include "patron/espace_patron.h"
#include "patron/kit/feuille.h"

using namespace essai_appli;
using namespace moteur;

// A staff member unlocks a shared device, the owner then signs in on it, and the staff lock must
// undo all of that.
TEST(VerrouPatron, LeVerrouDeLEquipeFermeLEspaceEtSesFeuilles) {
    Banc a({1280, 800});
    a.demarrer();
    // Links the test device as "caisse" before any staff screen shows.
    a.lier("caisse");
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("m-chantal") != nullptr; }));
    a.t.taper(a.t.parCle("m-chantal"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("pave") != nullptr; }));
    // The staff PIN entered on the pad opens the service screen.
    a.taperCode("3456");
    ASSERT_TRUE(a.allerA("/service"));

    // Opens the owner sign-in from the staff screen through the owner provider.
    a.conteneur->lancer(a.conteneur->notifier(patronProvider).ouvrir());
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("me-connecter") != nullptr; }));
    a.t.entrerTexte(a.t.parCle("telephone"), "+22997000000");
    a.t.entrerTexte(a.t.parCle("mot-de-passe"), "chez-essai");
    a.t.taper(a.t.parCle("me-connecter"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parType<EspacePatron>() != nullptr; }));

    // Opens an owner sheet so the test can check that the lock closes it.
    auto feuille = a.t.suivre(patron::ouvrirFeuille<int>(
        *a.t.parType<EspacePatron>(), [](Contexte&) -> PtrElement { return cree<BoiteTaillee>(100.0, 100.0); },
        "Nouveau membre"));
    ASSERT_TRUE(a.t.parCle("feuille"));

    // Locks through the team provider, not through any owner control.
    a.conteneur->notifier(equipe::equipeProvider).verrouiller();
    ASSERT_TRUE(a.allerA("/connexion"));
    ASSERT_TRUE(a.attendreQue([&] { return feuille->fini; }));
    // The sheet ends with no value, as if dismissed.
    EXPECT_FALSE(feuille->valeur);
    EXPECT_FALSE(a.t.parCle("feuille"));
    EXPECT_TRUE(a.t.routes().empty());
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(a.conteneur->lire(patronProvider)));
    // The owner session is signed out with exactly one request.
    EXPECT_EQ(a.serveur.requetes("POST", "/v1/deconnexion").size(), 1u);
    EXPECT_TRUE(a.t.erreurs.empty());
}
