// A signed-in member meets no dead end on the screens still to come: the staff header and its
// member menu are there, and its entries work (printers, owner space and back, lock).
#include "appli_essai.h"

#include "ecrans/caisse/ecran_caisse.h"

using namespace essai_appli;
using namespace moteur;

TEST(PageProvisoire, LEnteteEtLeMenuDuMembreRestentAccessibles) {
    Banc a({1280, 800});
    a.serveur.scripter("GET", "/v1/equipe/conversations", essai::Script::json(200, Json::array()));
    a.demarrer();
    a.lier("caisse");
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("m-chantal") != nullptr; })) << a.lieu();
    a.t.taper(a.t.parCle("m-chantal"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("pave") != nullptr; }));
    a.taperCode("3456");
    ASSERT_TRUE(a.allerA("/service"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("menu-membre") != nullptr; }));
    EXPECT_NE(a.t.parType<EcranCaisse>(), nullptr);
    // Without an open register, the register asks for its float under its bar.
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Bonjour Chantal") != nullptr; }));
    // The avatar sits at the right of the header, whatever the width.
    EXPECT_GT(a.t.rectDe(a.t.parCle("menu-membre")).gauche(), 1280 - 80);

    auto choisir = [&](const std::string& entree) {
        // Back on the register, its bar shows once the register is read again.
        ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("menu-membre") != nullptr; }));
        a.t.taper(a.t.parCle("menu-membre"));
        ASSERT_TRUE(a.attendreQue([&] { return a.t.parCle("menu-" + entree) != nullptr; })) << entree;
        a.t.taper(a.t.parCle("menu-" + entree));
    };
    choisir("imprimantes");
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Ajouter une imprimante") != nullptr; }));
    EXPECT_TRUE(a.t.revenir());
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Ajouter une imprimante") == nullptr; }));

    // The owner space opens on its sign-in, and its way back returns to the register.
    choisir("patron");
    ASSERT_TRUE(a.allerA("/patron"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Revenir à l’appli du restaurant") != nullptr; }));
    a.t.taper(a.t.parTexte("Revenir à l’appli du restaurant"));
    ASSERT_TRUE(a.allerA("/service"));

    choisir("verrouiller");
    ASSERT_TRUE(a.allerA("/connexion"));
    ASSERT_TRUE(a.attendreQue([&] { return a.t.parTexte("Écran verrouillé") != nullptr; }));
    EXPECT_TRUE(a.t.erreurs.empty());
}
