// Home deliveries: the form that sends a takeaway order out, and the list that follows it from
// "À livrer" to "Livrée".
#include "modules_essai.h"

#include "ecrans/modules/livraisons.h"

using namespace essai_modules;

namespace {

TEST(Livraisons, DeLaFicheALaLivraison) {
    Modules m;
    m.connecter("m-awa", "2468");
    auto fiche = m.ouvrir([](Contexte& ctx) { return ouvrirPreparerLivraison(ctx, "c-graine-e", "Commande E-91"); });
    ASSERT_TRUE(m.voirCle("adresse"));
    EXPECT_TRUE(m.affiche("Commande E-91"));
    m.saisir("adresse", "   ");
    m.taperCle("noter");
    EXPECT_EQ(m.textesToasts(TypeAnnonce::erreur).back(), "Donnez l’adresse de livraison.");
    m.saisir("adresse", " Rue 12, maison bleue ");
    m.saisir("telephone", "+22997001122");
    m.taperCle("livreur:m-koffi");
    m.taperCle("livreur:"); // "Plus tard"
    m.taperCle("noter");
    m.taperCle("noter");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Livraison notée. Suivez-la dans « Livraisons »."));
    ASSERT_TRUE(m.fermee(fiche));
    ASSERT_EQ(m.recues("livraison.preparer").size(), 1u);
    const Json d = m.recues("livraison.preparer")[0].enveloppe["donnees"];
    EXPECT_EQ(d["adresse"], "Rue 12, maison bleue");
    EXPECT_EQ(d["quartier"], "");
    EXPECT_EQ(d["note"], "");
    EXPECT_TRUE(d["livreur"].is_null());
    EXPECT_EQ(d["commande"], "c-graine-e");

    auto liste = m.ouvrir([](Contexte& ctx) { return ouvrirLivraisons(ctx); });
    ASSERT_TRUE(m.voir("Commande E-91 · Afi"));
    const std::string id = m.serveur.lieu().etat()["livraisons"][0]["id"];
    EXPECT_TRUE(m.affiche("À livrer"));
    EXPECT_TRUE(m.affiche("Rue 12, maison bleue")); // no district, no comma
    EXPECT_TRUE(m.affiche("+22997001122 · Pas encore de livreur"));
    m.taperCle("en_route:" + id);
    m.taperCle("en_route:" + id);
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Commande E-91 est en route."));
    ASSERT_TRUE(m.voirCle("livree:" + id));
    EXPECT_EQ(m.recues("livraison.statut").size(), 1u);
    EXPECT_TRUE(m.affiche("En route"));
    EXPECT_TRUE(m.t.parCle(Cle("echec:" + id)));
    m.taperCle("livree:" + id);
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Commande E-91 est livrée."));
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("livree:" + id)); }));
    EXPECT_TRUE(m.affiche("Livrée"));
    EXPECT_FALSE(m.t.parCle(Cle("en_route:" + id)));
    EXPECT_EQ(m.serveur.lieu().etat()["livraisons"][0]["statut"], "livree");
}

// What the server leaves out or sends as null reads as empty; a failed delivery can leave again.
TEST(Livraisons, CartesIncompletes) {
    Modules m;
    m.connecter("m-awa", "2468");
    const Json liste = Json::array({
        {{"id", "l-1"}, {"statut", "echec"}, {"commande", nullptr}, {"livreur", nullptr}, {"adresse", nullptr},
         {"quartier", nullptr}, {"telephone_client", nullptr}, {"note", nullptr}},
        {{"id", "l-2"}, {"statut", "en_route"}, {"commande", {{"numero", "E-7"}, {"prenom_client", nullptr}}},
         {"livreur", {{"nom_affiche", "Koffi"}}}, {"adresse", "Carrefour Vèdoko"}, {"quartier", "Vèdoko"}},
        {{"id", "l-3"}, {"statut", "perdue"}},
    });
    m.serveur.scripter("GET", "/v1/equipe/livraisons", essai::Script::json(200, liste));
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirLivraisons(ctx); });
    ASSERT_TRUE(m.voirCle("livraison:l-1"));
    EXPECT_TRUE(m.affiche("Commande "));
    EXPECT_TRUE(m.affiche("Pas livrée"));
    EXPECT_TRUE(m.t.parCle(Cle("en_route:l-1")));
    EXPECT_TRUE(m.affiche("Commande E-7"));
    EXPECT_TRUE(m.affiche("Carrefour Vèdoko, Vèdoko"));
    EXPECT_TRUE(m.affiche("Livreur : Koffi"));
    EXPECT_TRUE(m.t.parCle(Cle("echec:l-2")));
    EXPECT_FALSE(m.t.parCle(Cle("en_route:l-3")));
    EXPECT_FALSE(m.t.parCle(Cle("livree:l-3")));
    // The venue does not know it: refused, and the list is read again (counted from before the tap:
    // the refusal and the new read can both come within one turn of the wait below).
    const size_t lectures = m.serveur.requetes("GET", "/v1/equipe/livraisons").size();
    m.taperCle("en_route:l-1");
    ASSERT_TRUE(m.attendre([&] { return !m.recues("livraison.statut").empty(); }));
    ASSERT_TRUE(m.attendre([&] { return m.serveur.requetes("GET", "/v1/equipe/livraisons").size() > lectures; }));
}

// Offline, the delivery is kept on the device and the form closes on it.
TEST(Livraisons, HorsLigneLaFicheSeFerme) {
    Modules m;
    m.connecter("m-awa", "2468");
    auto fiche = m.ouvrir([](Contexte& ctx) { return ouvrirPreparerLivraison(ctx, "c-graine-e", "Commande E-91"); });
    ASSERT_TRUE(m.voirCle("adresse"));
    m.serveur.arreter(essai::Cote::Serveur);
    m.saisir("adresse", "Akpakpa, derrière la pharmacie");
    m.taperCle("noter");
    ASSERT_TRUE(m.toast(TypeAnnonce::info, "Gardé sur cet appareil : envoyé au retour du réseau."));
    ASSERT_TRUE(m.fermee(fiche));
    m.serveur.demarrer(essai::Cote::Serveur);
}

} // namespace
