// The member menu: which entries each role sees, the unread-messages count, the avatar (or its empty
// place), the menu's place under the avatar at every ratio, and what a choice or a dismissal does.
#include "entete_essai.h"

#include "ecrans/commun/menu_membre.h"
#include "ecrans/modules/messages.h"
#include "ecrans/modules/modules.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/pile.h"
#include "moteur/navigation/navigateur.h"

using namespace essai_entete;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> valeurs(const MenuMembre::Offre& o) {
    std::vector<std::string> v;
    // The entry values for an offer, in menu order.
    for (const auto& e : MenuMembre::entrees(o))
        v.push_back(e.valeur);
    return v;
}

// The avatar at the top right of a white page.
PtrElement pageAvecMenu(std::function<void()> onStock = nullptr) {
    // White page under an avatar placed 10 from the top and right; at 1280 wide its right edge
    // falls at 1270.
    return cree<Pile>(Enfants{boite({.couleur = 0xFFFFFFFF}),
                              cree<Positionne>(Bords{.haut = 10, .droite = 10}, cree<MenuMembre>(onStock))},
                      Alignement::hautGauche(), AjustementPile::etendre);
}

} // namespace

// Every offer ends with lock then log out. With boutique, reservations and messages are dropped.
// "plongeur" gets the same entries as "employe". A patron with the three flags off keeps only
// stock before the last two entries.
TEST(MenuMembreEntrees, EachRoleSeesItsEntries) {
    using V = std::vector<std::string>;
    const V fin{"verrouiller", "deconnecter"};
    auto avec = [&](V debut) {
        debut.insert(debut.end(), fin.begin(), fin.end());
        return debut;
    };
    struct Cas {
        MenuMembre::Offre offre;
        V attendu;
    };
    const Cas cas[] = {
        {{.role = "employe"}, avec({"pointage"})},
        {{.role = "serveur"}, avec({"pointage", "reservations", "messages", "livraisons"})},
        {{.role = "serveur", .boutique = true}, avec({"pointage", "livraisons"})},
        {{.role = "caissier"},
         avec({"pointage", "reservations", "messages", "livraisons", "reception", "stock", "imprimantes"})},
        {{.role = "gerant", .boutique = true},
         avec({"pointage", "livraisons", "reception", "stock", "imprimantes", "patron"})},
        {{.role = "patron"},
         avec({"pointage", "reservations", "messages", "livraisons", "reception", "stock", "imprimantes",
               "patron"})},
        {{.role = "patron", .modules = false, .impression = false, .patron = false}, avec({"stock"})},
        {{.role = "plongeur"}, avec({"pointage"})},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(valeurs(c.offre), c.attendu) << c.offre.role << (c.offre.boutique ? " (boutique)" : "");
}

TEST(MenuMembreEntrees, LabelsAndUnreadMessages) {
    // Label of the server's messages entry for `n` unread; an empty string if there is no such
    // entry.
    auto libelle = [](int64_t n) {
        for (const auto& e : MenuMembre::entrees({.role = "serveur", .aLire = n}))
            if (e.valeur == "messages") return e.libelle;
        return std::string();
    };
    EXPECT_EQ(libelle(0), "Messages");
    EXPECT_EQ(libelle(1), "Messages (1 à lire)");
    EXPECT_EQ(libelle(12), "Messages (12 à lire)");
    // An employe's entries are pointage, verrouiller, deconnecter, so index 1 is the lock.
    EXPECT_EQ(MenuMembre::entrees({.role = "employe"}).at(1).libelle, "Verrouiller l’écran");

    const std::vector<Json> conversations{Json{{"a_lire", 2}}, Json{{"a_lire", nullptr}}, Json::object(),
                                          Json{{"a_lire", 3}}, Json{{"a_lire", "beaucoup"}}};
    // 2 + 3: null, missing and text counts add nothing.
    EXPECT_EQ(messagesALire(conversations), 5);
    // Counts as the server may write them; none can overflow the sum.
    const std::vector<Json> etranges{Json{{"a_lire", 2.0}}, Json{{"a_lire", 1.5}}, Json{{"a_lire", -4}},
                                     Json{{"a_lire", 1e300}}, Json{{"a_lire", INT64_MAX}},
                                     Json{{"a_lire", INT64_MAX}}, Json("conversation"), Json{{"a_lire", 1}}};
    // Of these eight items only some count, and the sum stays 3 even with two INT64_MAX values,
    // which could not both be added to an int64_t.
    EXPECT_EQ(messagesALire(etranges), 3);
    // Nothing read yet and an empty list both give 0.
    EXPECT_EQ(messagesALire(std::nullopt), 0);
    EXPECT_EQ(messagesALire(std::vector<Json>{}), 0);
}

TEST(MenuMembre, WithoutAMemberAnEmptyPlaceAndNoMenu) {
    Ecran e;
    e.monter([](Contexte&) { return pageAvecMenu(); });
    // Ready, but no member is connected.
    e.pret("cuisine");
    Noeud* menu = e.t.parType<MenuMembre>();
    const Rect place = e.t.rectDe(menu);
    // A 44 × 44 empty place keeps the layout, and tapping its centre opens no menu route.
    EXPECT_EQ(place.largeur, 44);
    EXPECT_EQ(place.hauteur, 44);
    EXPECT_EQ(e.t.parCle("menu-membre"), nullptr);
    e.t.taper(place.centre());
    EXPECT_TRUE(e.t.routes().empty());
}

// The menu's right edge lines up with the avatar's, 8 px under it; it is at least 220 wide, its
// member entry 52 high and every other entry 48.
TEST(MenuMembre, OpensUnderTheAvatarAtEveryRatio) {
    for (const double r : essai_kit::ratios) {
        SCOPED_TRACE(r);
        Ecran e({1280, 800}, r);
        e.monter([](Contexte&) { return pageAvecMenu(); });
        e.pret();
        e.connecter("Awa Koffi", "gerant");
        Noeud* avatar = e.t.parTexte("Awa Koffi : verrouiller ou se déconnecter");
        ASSERT_NE(avatar, nullptr);
        const Rect a = e.t.rectDe(avatar);
        // 1280 wide minus the 10 of margin.
        EXPECT_EQ(a.droite(), 1270);
        EXPECT_EQ(a.largeur, 44);
        EXPECT_NE(e.t.parTexte("AK"), nullptr);
        // The yellow disc.
        EXPECT_TRUE(
            essai_kit::proche(e.t.pixelLogique(a.gauche() + 6, a.centre().dy), QColor(0xFF, 0xD2, 0x3F)));

        e.t.taper(avatar);
        e.t.avancer(300ms);
        ASSERT_EQ(e.t.routes().size(), 1u);
        const Rect tete = e.t.rectDe(e.t.parTexte("Awa Koffi"));
        EXPECT_NE(e.t.parTexte("Gérant"), nullptr);
        const Rect stock = e.t.rectDe(e.t.parCle("menu-stock"));
        const Rect verrou = e.t.rectDe(e.t.parCle("menu-verrouiller"));
        EXPECT_NEAR(stock.droite(), a.droite(), 1e-9);
        EXPECT_GE(stock.largeur, 220);
        EXPECT_NEAR(verrou.hauteur, 48, 1e-9);
        // Menu padding 8, then the 52-px member entry (padding 12 and 8 around the name).
        const Rect pointage = e.t.rectDe(e.t.parCle("menu-pointage"));
        // Avatar bottom, then an 8 gap, 8 menu padding and the 52-high member entry.
        EXPECT_NEAR(pointage.haut(), a.bas() + 8 + 8 + 52, 1e-9);
        EXPECT_NEAR(tete.gauche(), pointage.gauche() + 12, 1e-9);
        // The name sits under the 8 gap, the 8 menu padding and the entry's own 8 top padding.
        EXPECT_NEAR(tete.haut(), a.bas() + 8 + 8 + 8, 1e-9);
        // A gerant without boutique has pointage, reservations, messages, livraisons, reception,
        // stock, imprimantes and patron before verrouiller: eight steps of 48.
        EXPECT_NEAR(verrou.haut(), pointage.haut() + 48 * 8, 1e-9); // seven entries in between
        // Four pixels inside the entry's left edge: the menu background is white.
        EXPECT_TRUE(essai_kit::blanc(e.t.pixelLogique(pointage.gauche() + 4, pointage.centre().dy)));
        EXPECT_TRUE(e.t.erreurs.empty());
    }
}

TEST(MenuMembre, StockGoesToTheGivenActionAndDismissingDoesNothing) {
    Ecran e;
    int stock = 0;
    e.monter([&](Contexte&) { return pageAvecMenu([&] { ++stock; }); });
    e.pret();
    e.connecter("Yao", "caissier");
    Noeud* avatar = e.t.parCle("menu-membre");
    e.t.taper(avatar);
    e.t.avancer(300ms);
    // A tap outside closes the menu without calling `onStock`.
    e.t.taper(Decalage{100, 600}); // outside the menu
    e.t.avancer(300ms);
    EXPECT_TRUE(e.t.routes().empty());
    EXPECT_EQ(stock, 0);

    e.t.taper(avatar);
    e.t.avancer(300ms);
    // Stock calls the given action once and leaves no route open.
    e.t.taper(e.t.parCle("menu-stock"));
    e.t.avancer(300ms);
    EXPECT_EQ(stock, 1);
    EXPECT_TRUE(e.t.routes().empty());
    EXPECT_TRUE(e.t.erreurs.empty());
}

TEST(MenuMembre, AModuleChosenAfterTheScreenWentOpensNothing) {
    Ecran e;
    bool avecMenu = true;
    e.monter(
        [&](Contexte&) -> PtrElement { return avecMenu ? pageAvecMenu() : boite({.couleur = 0xFFFFFFFF}); });
    e.pret();
    e.connecter("Yao", "caissier");
    e.t.taper(e.t.parCle("menu-membre"));
    e.t.avancer(300ms);
    // The route is kept so it can be answered after the tree that opened it is replaced.
    Route* menu = e.t.routes().at(0).get();
    avecMenu = false;
    // A new container scope and navigator replace everything, so the page that opened the menu no
    // longer exists.
    e.t.monter(cree<PorteeEtat>(
        e.conteneur,
        cree<Navigateur>(cree<Constructeur>(
                             [&](Contexte&) -> PtrElement { return boite({.couleur = 0xFFFFFFFF}); }, "page"),
                         cree<AnnoncesAffichees>())));
    // Whatever the menu answers now, nothing is opened and nothing fails.
    menu->fermer(std::any(std::string("imprimantes")));
    e.t.avancer(300ms);
    EXPECT_TRUE(e.t.routes().empty());
    EXPECT_TRUE(e.t.erreurs.empty());
}

TEST(MenuMembre, TheMessagesEntryFollowsTheUnreadCount) {
    Ecran e;
    e.serveur.scripter(
        "GET", "/v1/equipe/conversations",
        essai::Script::json(200, Json::array({Json{{"a_lire", 1}}, Json{{"a_lire", nullptr}}})));
    e.monter([](Contexte&) { return pageAvecMenu(); });
    e.pret();
    e.connecter("Awa", "serveur");
    e.t.taper(e.t.parCle("menu-membre"));
    // The count arrives after the menu opens, so the test waits for the label to change.
    EXPECT_TRUE(e.attendreQue([&] { return e.t.parTexte("Messages (1 à lire)") != nullptr; }));
    EXPECT_TRUE(e.t.erreurs.empty());
}
