// A customer's conversation: opening it marks it read at the venue, and a reply sent with Enter and
// the button at once is posted once.
#include "modules_essai.h"

#include "ecrans/modules/messages.h"

#include "moteur/elements/semantique.h"

using namespace essai_modules;

TEST(Messages, LuPuisUneSeuleReponse) {
    Modules m;
    m.connecter("m-awa", "2468");
    m.serveur.messageClient("Bonjour, c’est prêt ?");
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirFil(ctx, "c-demo-emporter", "Commande E-DEMO · Sènan"); });
    ASSERT_TRUE(m.voir("Bonjour, c’est prêt ?"));
    // 16 px under the last bubble (whose box ends 8 px under its text) come the quick replies.
    Noeud* rapide = m.t.trouver([](Noeud& n) { return n.element().cle().texte().rfind("rapide:", 0) == 0; });
    ASSERT_NE(rapide, nullptr);
    EXPECT_DOUBLE_EQ(m.t.rectDe(rapide).haut() - m.t.rectDe(m.t.parTexte("Bonjour, c’est prêt ?")).bas(), 8 + 16);
    ASSERT_TRUE(m.attendre([&] { return m.serveur.lieu().etat()["conversations"][0]["a_lire"] == 0; }));

    m.saisir("reponse", "C’est prêt, venez.");
    m.t.toucher(Qt::Key_Return);
    m.taperCle("envoyer");
    m.t.toucher(Qt::Key_Return);
    ASSERT_TRUE(m.voir("C’est prêt, venez."));
    ASSERT_TRUE(m.attendre([&] { return m.t.texteDe(m.t.parCle(Cle("reponse"))).empty(); }));
    m.attendre([] { return false; }, 300);
    EXPECT_EQ(m.recues("message.envoyer").size(), 1u);
    const Json& messages = m.serveur.lieu().etat()["conversations"][0]["messages"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1]["de"], "restaurant");
    EXPECT_EQ(messages[1]["auteur"], "Awa Diallo");
}

// The list: each conversation one button named by its title and, while some are unread, ", N à lire";
// pressed as an assistive tool presses, it opens the conversation, which reads it.
TEST(Messages, UneConversationEstUnBoutonQuiDitCeQuiResteALire) {
    Modules m;
    m.connecter("m-awa", "2468");
    m.serveur.messageClient("Bonjour, c’est prêt ?");
    m.serveur.messageClient("Je suis devant.");
    m.ouvrir([](Contexte& ctx) { return ouvrirMessages(ctx); });
    EntreeSemantique* carte = nullptr;
    ASSERT_TRUE(
        m.attendre([&] { return (carte = m.t.semantique().parNom("Commande E-DEMO · Sènan, 2 à lire")); }));
    EXPECT_EQ(carte->infos().role, RoleSemantique::bouton);
    carte->appuyer();
    ASSERT_TRUE(m.voir("Je suis devant."));
    ASSERT_TRUE(m.attendre([&] { return m.serveur.lieu().etat()["conversations"][0]["a_lire"] == 0; }));
    m.t.revenir();
    EXPECT_TRUE(m.attendre([&] { return m.t.semantique().parNom("Commande E-DEMO · Sènan") != nullptr; }));
    EXPECT_TRUE(m.t.erreurs.empty());
}
