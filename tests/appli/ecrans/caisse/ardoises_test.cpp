// Tabs at the register: the picker's search and its answer, and the repayment dialog.
#include "caisse_essai.h"

#include "ecrans/caisse/ardoises.h"
#include "ecrans/caisse/choix_ardoise.h"
#include "noyau/format.h"

using namespace essai_caisse;

// valide() is false for a default choice and for a blank name with no phone. nomClient() returns
// the typed name unchanged, spaces included, unless a tab is picked, in which case the tab's own
// "nom" wins over the typed one.
TEST(ChoixArdoise, ChoixClientEtPlafond) {
    EXPECT_FALSE(ChoixClient{}.valide());
    EXPECT_FALSE((ChoixClient{.nom = "   ", .telephone = ""}.valide()));
    EXPECT_EQ((ChoixClient{.nom = "   "}.nomClient()), "   ");
    EXPECT_TRUE((ChoixClient{.nom = " Sika"}.valide()));
    EXPECT_EQ((ChoixClient{.ardoise = Json{{"id", "a"}, {"nom", "Béni"}}, .nom = "x"}.nomClient()), "Béni");

    // depassePlafond compares solde plus the amount with plafond. With a balance of 20000 and a
    // limit of 25000, 5000 lands exactly on the limit and passes, while 5001 exceeds it.
    const Json ardoise{{"solde", 20000}, {"plafond", 25000}};
    EXPECT_FALSE(depassePlafond(ardoise, 5000));
    EXPECT_TRUE(depassePlafond(ardoise, 5001));
    EXPECT_TRUE(depassePlafond(Json{{"solde", 0}}, 1)); // no limit: any amount needs approval
    EXPECT_FALSE(depassePlafond(Json::object(), 0));

    // A blank search gives the bare path. Otherwise the text is trimmed and percent-encoded byte
    // by byte, so é becomes %C3%A9, and &, =, + and # are encoded so they cannot split or end the
    // query.
    EXPECT_EQ(cheminArdoises("   "), "/ardoises");
    EXPECT_EQ(cheminArdoises("  Tonton Béni "), "/ardoises?q=Tonton%20B%C3%A9ni");
    EXPECT_EQ(cheminArdoises("a&b=c+d#"), "/ardoises?q=a%26b%3Dc%2Bd%23");
}

TEST(ChoixArdoise, RechercheUneLectureApresLaFrappe) {
    Caisse c;
    c.connecter("m-ines", "5173");
    std::vector<ChoixClient> choix;
    // The picker is mounted alone under a state scope, for an amount of 5000; every choice it
    // reports is pushed onto choix so that later steps can read the latest one.
    c.t.monter(cree<PorteeEtat>(*c.conteneur, cree<ChoixArdoise>(5000, ChoixClient{}, [&](ChoixClient ch) {
                                    choix.push_back(std::move(ch));
                                })));
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Tonton Béni"); }));
    EXPECT_TRUE(c.affiche("doit " + format::montant(4500) + " · plafond " + format::montant(20000)));
    // This drops the request that loaded the first list, so only reads caused by the search are
    // counted.
    c.serveur.oublierRequetes();
    // The keystrokes come 100 ms apart and each one restarts the wait, so nothing is read yet.
    // Only after 300 ms of quiet after "Rac" does a read go out.
    for (const char* texte : {"R", "Ra", "Rac"}) {
        c.saisir("recherche-ardoise", texte);
        c.t.avancer(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(c.serveur.requetes("GET", "/v1/ardoises").empty());
    c.t.avancer(std::chrono::milliseconds(200));
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Rachidi") && !c.affiche("Tonton Béni"); }));
    // Exactly one read is made, carrying only the last text typed.
    const auto lues = c.serveur.requetes("GET", "/v1/ardoises");
    ASSERT_EQ(lues.size(), 1u);
    EXPECT_EQ(lues[0].chemin, "/v1/ardoises?q=Rac");
    c.taperCle("ardoise-ar-rachidi");
    ASSERT_EQ(choix.size(), 1u);
    EXPECT_EQ(choix.back().ardoise->value("id", ""), "ar-rachidi");

    c.saisir("recherche-ardoise", "personne");
    c.t.avancer(std::chrono::milliseconds(300));
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Aucun client trouvé."); }));
    // A new client carries the search text as its name and no phone, which is enough to be valid.
    c.taperCle("nouveau-client");
    ASSERT_EQ(choix.size(), 2u);
    EXPECT_EQ(choix.back().nom, "personne");
    EXPECT_EQ(choix.back().telephone, "");
    EXPECT_TRUE(choix.back().valide());
    // Editing the phone updates the reported choice straight away.
    c.saisir("telephone-client", "97");
    EXPECT_EQ(choix.back().telephone, "97");
    // Going back to existing clients gives a choice with neither a tab nor a name, so it is not
    // valid.
    c.taperCle("client-existant");
    EXPECT_FALSE(choix.back().valide());
}

TEST(Ardoises, RemboursementEnEspecesPuisMobileMoney) {
    Caisse c;
    c.connecter("m-ines", "5173");
    c.ouvrirCaisse();
    auto o = c.ouvrirSansValeur([](Contexte& ctx) { return ouvrirArdoises(ctx, "caisse-1"); });
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Tonton Béni"); }));
    EXPECT_TRUE(c.affiche("Maman Pélagie")); // inactive tabs can be repaid
    c.taperCle("debiteur-ar-beni");
    EXPECT_TRUE(c.affiche("Tonton Béni doit " + format::montant(4500)));
    // The button stays disabled with no amount and with any amount above the 4500 owed.
    EXPECT_FALSE(c.actif("rembourser"));
    c.saisir("montant-rembourse", "4501");
    EXPECT_FALSE(c.actif("rembourser"));
    // "Tout" fills in the whole debt, and the button's label shows the total.
    c.taper("Tout (" + format::montant(4500) + ")");
    EXPECT_EQ(c.libelle("rembourser"), "Encaisser " + format::montant(4500));
    c.taper("MTN MoMo");
    // Once the spaces are trimmed, a five-character SMS reference keeps the button disabled; six
    // characters enable it.
    c.saisir("reference-sms", " ABCDE ");
    EXPECT_FALSE(c.actif("rembourser"));
    c.saisir("reference-sms", " ABCDEF ");
    EXPECT_TRUE(c.actif("rembourser"));
    // Back to cash: no reference is sent.
    c.taper("Espèces");
    // Two taps on the same node with no pump in between must still record a single repayment.
    Noeud* bouton = c.t.parCle(Cle("rembourser"));
    c.t.taper(bouton);
    c.t.taper(bouton);
    ASSERT_TRUE(c.attendre([&] { return c.affiche("Personne ne doit rien") || c.affiche("Rachidi"); }));
    const Json& mouvements = c.serveur.lieu().etat()["mouvements"];
    ASSERT_EQ(mouvements.size(), 1u);
    EXPECT_EQ(mouvements[0]["montant"], 4500);
    EXPECT_EQ(mouvements[0]["moyen"], "especes");
    EXPECT_FALSE(mouvements[0].contains("reference_sms"));
    EXPECT_EQ(c.serveur.lieu().etat()["ardoises"][0]["solde"], 0);
    EXPECT_EQ(c.textesToasts(TypeAnnonce::succes).back(), "Remboursement de " + format::montant(4500) + " encaissé");

    // A partial repayment by Moov Money sends the reference trimmed of its spaces.
    c.taperCle("debiteur-ar-rachidi");
    c.saisir("montant-rembourse", "3000");
    c.taper("Moov Money");
    c.saisir("reference-sms", "  MV12345 ");
    c.taperCle("rembourser");
    ASSERT_TRUE(c.attendre([&] { return c.serveur.lieu().etat()["mouvements"].size() == 2; }));
    EXPECT_EQ(c.serveur.lieu().etat()["mouvements"][1]["reference_sms"], "MV12345");
    // Repayments leave the dialog open; only going back finishes it.
    EXPECT_FALSE(o->fini);
    c.t.revenir();
    ASSERT_TRUE(c.finir(*o));
}
