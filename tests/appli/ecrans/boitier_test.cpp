// A register whose venue names its relay box, with the server cut (the internet is down): the
// member's sign-in, an order and a payment go through the screens' action runner, the application
// state and the real network stack to the box, which answers as the venue; nothing waits on the
// device.
#include "lieu_essai.h"

#include <algorithm>

using namespace essai_agir;

namespace {

TEST(Boitier, ServeurCoupeLeBoitierConnecteCommandeEtEncaisse) {
    Lieu lieu("caisse", false);
    lieu.serveur.nommerBoitier();
    lieu.arreter();
    lieu.demarrer(); // the configuration read at start names the box
    lieu.serveur.arreter(essai::Cote::Serveur);
    lieu.serveur.oublierRequetes();

    lieu.connecter("m-ines", "5173");
    EXPECT_EQ(lieu.serveur.requetes("POST", "/v1/equipe/connexion", essai::Cote::Relais).size(), 1u);

    auto ouverture = lieu.agir("caisse.ouvrir", Json{{"caisse", "k-1"}, {"type", "caisse"}, {"membre", "m-ines"}, {"fond", 10000}});
    lieu.code("5173");
    ASSERT_TRUE(lieu.finir(*ouverture));
    ASSERT_TRUE(ouverture->resultat.has_value()) << ouverture->echec;
    EXPECT_EQ(ouverture->resultat->resultat, IssueOperation::acceptee);
    auto commande = lieu.agir(
        "commande.envoyer",
        Json{{"commande", "c-1"},
             {"type", "comptoir"},
             {"lignes", Json::array({Json{{"id", "l-1"}, {"plat", "p-poulet"}, {"quantite", 2}, {"options", Json::array()}, {"note", ""}}})}});
    ASSERT_TRUE(lieu.finir(*commande));
    ASSERT_TRUE(commande->resultat.has_value()) << commande->echec;
    EXPECT_EQ(commande->resultat->resultat, IssueOperation::acceptee);
    // The order's number is the box's answer.
    ASSERT_TRUE(commande->resultat->etat.has_value());
    const Json& commandes = lieu.serveur.lieu().etat()["commandes"];
    const auto recue = std::find_if(commandes.begin(), commandes.end(), [](const Json& c) { return c["id"] == "c-1"; });
    ASSERT_NE(recue, commandes.end());
    EXPECT_EQ((*commande->resultat->etat)["commande"]["numero"], (*recue)["numero"]);

    auto paiement = lieu.agir("paiement.enregistrer", Json{{"paiement", "p-1"},
                                                           {"caisse", "k-1"},
                                                           {"commande", "c-1"},
                                                           {"moyen", "especes"},
                                                           {"montant", 7000},
                                                           {"pourboire", 0},
                                                           {"mode_part", "tout"},
                                                           {"montant_recu", 10000}});
    ASSERT_TRUE(lieu.finir(*paiement));
    ASSERT_TRUE(paiement->resultat.has_value()) << paiement->echec;
    EXPECT_EQ(paiement->resultat->resultat, IssueOperation::acceptee);

    // Applied by the venue, in order, each sent to the box; the device's queue is empty and it
    // never said that it kept anything.
    std::vector<std::string> types;
    for (const Json& operation : lieu.serveur.operationsAppliquees())
        types.push_back(operation["type"].get<std::string>());
    EXPECT_EQ(types, (std::vector<std::string>{"caisse.ouvrir", "commande.envoyer", "paiement.enregistrer"}));
    EXPECT_GE(lieu.serveur.requetes("POST", "/v1/operations", essai::Cote::Relais).size(), 3u);
    EXPECT_EQ(lieu.serveur.lieu().etat()["paiements"].size(), 1u);
    EXPECT_FALSE(lieu.attendreTache(lieu.conteneur->lire(baseProvider)->premiere()).has_value());
    EXPECT_TRUE(std::none_of(lieu.toasts.begin(), lieu.toasts.end(),
                             [](const auto& t) { return t.second.find("Gardé sur cet appareil") != std::string::npos; }));
    // What the register reads comes from the box too.
    const Json caisse = lieu.attendreTache(lieu.conteneur->lire(apiProvider)->lire("/equipe/ma-caisse"));
    EXPECT_EQ(caisse["statut"], "ouverte");
    EXPECT_TRUE(lieu.pret().configuration.autorite() == "relais");
}

} // namespace
