// The owner sign-in screen: what it sends, one request however it is pressed, and the refusal
// shown under the kept texts.
#include "patron_essai.h"

#include "patron/connexion_patron.h"
#include "ui/bouton.h"

using namespace essai_patron;
using essai::Script;
using namespace std::chrono_literals;

namespace {

TEST(ConnexionPatron, UnSeulEnvoiEtLeRefusSousLesTextesGardes) {
    BancPatron b({390, 844});
    int retours = 0;
    b.monter(moteur::cree<ConnexionPatron>([&] { ++retours; }));
    b.serveur.scripter("POST", "/v1/connexion",
                       Script::erreur(401, "identifiants_invalides", "Numéro ou mot de passe incorrect.")
                           .retarderTete(300ms));
    // Untouched fields, the button twice, then Enter in the password field: one request.
    b.t.taper(b.t.parCle("me-connecter"));
    b.t.taper(b.t.parCle("me-connecter"));
    b.t.entrerTexte(b.t.parCle("mot-de-passe"), "");
    b.t.toucher(Qt::Key_Return);
    EXPECT_FALSE(dynamic_cast<const Bouton&>(b.t.parCle("me-connecter")->element()).onTap);
    ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("erreur") != nullptr; }));
    const auto envois = b.serveur.requetes("POST", "/v1/connexion");
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(envois[0].json(), (Json{{"telephone", "+229 "}, {"mot_de_passe", ""}}));
    EXPECT_TRUE(b.t.parTexte("Numéro ou mot de passe incorrect."));
    EXPECT_TRUE(dynamic_cast<const Bouton&>(b.t.parCle("me-connecter")->element()).onTap);

    // Typed texts go as they are and stay for a new try.
    b.t.entrerTexte(b.t.parCle("telephone"), " +229 97 00 00 00 ");
    b.t.entrerTexte(b.t.parCle("mot-de-passe"), "faux ");
    b.t.taper(b.t.parCle("me-connecter"));
    ASSERT_TRUE(b.attendreQue([&] { return b.serveur.requetes("POST", "/v1/connexion").size() == 2u &&
                                           b.t.parCle("erreur") != nullptr; }));
    EXPECT_EQ(b.serveur.requetes("POST", "/v1/connexion").back().json(),
              (Json{{"telephone", " +229 97 00 00 00 "}, {"mot_de_passe", "faux "}}));
    EXPECT_EQ(b.t.texteDe(b.t.parCle("telephone")), " +229 97 00 00 00 ");
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(b.etat()));

    b.t.taper(b.t.parCle("revenir"));
    EXPECT_EQ(retours, 1);
    b.t.taper(b.t.parCle("mot-de-passe-oublie"));
    ASSERT_EQ(b.plateforme.liens->ouverts.size(), 1u);
    EXPECT_TRUE(b.plateforme.liens->ouverts[0].toString().endsWith("/mot-de-passe"));
}

// The number as typed after the prefilled "+229 ", spaces and all: the venue knows it by its digits.
TEST(ConnexionPatron, UneConnexionReussieOuvreLEspace) {
    BancPatron b({390, 844});
    b.monter(moteur::cree<ConnexionPatron>([] {}));
    b.t.entrerTexte(b.t.parCle("telephone"), "+229 97 00 00 00");
    b.t.entrerTexte(b.t.parCle("mot-de-passe"), "chez-essai");
    b.t.taper(b.t.parCle("me-connecter"));
    ASSERT_TRUE(b.attendreQue([&] { return std::holds_alternative<PatronOuvert>(b.etat()); }));
    EXPECT_EQ(b.ouvert().etablissements.size(), 2u);
}

} // namespace
