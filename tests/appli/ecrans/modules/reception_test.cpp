// Goods reception: a purchase order fills what is left to receive, the prices typed stay, and the
// whole delivery goes as one operation that moves the stock.
#include "modules_essai.h"

#include "ecrans/modules/reception.h"

using namespace essai_modules;

namespace {

std::string texteDe(Modules& m, const std::string& cle) {
    Noeud* n = m.t.parCle(Cle(cle));
    EXPECT_NE(n, nullptr) << cle;
    return n ? m.t.texteDe(n) : std::string();
}

double hauteur(Modules& m, const std::string& cle) {
    return m.t.rectDe(m.t.parCle(Cle(cle))).y;
}

TEST(Reception, UnBonRemplitCeQuiResteEtLeStockMonte) {
    Modules m;
    m.connecter("m-ines", "5173");
    Json& bon = m.serveur.lieu().etat()["bons_commande"][0];
    bon["lignes"][1]["quantite_recue"] = 5; // the sodabi came in full already
    bon["lignes"].push_back({{"produit", "s-gaz"}, {"quantite", 2}});
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirReception(ctx); });
    ASSERT_TRUE(m.voirCle("bon:bc-graine-1"));
    ASSERT_TRUE(m.voirCle("recu:s-gaz"));
    EXPECT_TRUE(m.affiche("BC-12 · Brasserie du Bénin"));
    EXPECT_TRUE(m.affiche("en bouteille · en stock 1"));
    EXPECT_LT(hauteur(m, "recu:s-poulet"), hauteur(m, "recu:s-gaz"));
    m.saisir("recu:s-poulet", "3");
    m.saisir("paye:s-poulet", "6000");

    m.taperCle("bon:bc-graine-1");
    EXPECT_EQ(texteDe(m, "recu:s-biere"), "14");
    EXPECT_EQ(texteDe(m, "recu:s-sodabi"), ""); // received in full already
    EXPECT_EQ(texteDe(m, "recu:s-gaz"), "2");
    EXPECT_EQ(texteDe(m, "recu:s-poulet"), "");
    EXPECT_EQ(texteDe(m, "paye:s-poulet"), "6000");
    // The order's products come first: the gas now stands above the chicken's row.
    EXPECT_LT(hauteur(m, "recu:s-gaz"), hauteur(m, "recu:s-poulet"));

    m.taperCle("bon:");
    for (const char* p : {"s-biere", "s-sodabi", "s-gaz", "s-poulet"})
        EXPECT_EQ(texteDe(m, std::string("recu:") + p), "") << p;
    EXPECT_EQ(texteDe(m, "paye:s-poulet"), "6000");

    m.taperCle("bon:bc-graine-1");
    m.saisir("paye:s-biere", "7000");
    m.saisir("recu:s-gaz", "0");
    m.saisir("recu:s-gaz", "2");
    m.taperCle("enregistrer");
    ASSERT_TRUE(m.voirCle("5")); // the code pad
    m.code("5173");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Livraison enregistrée : le stock est à jour."));
    ASSERT_TRUE(m.fermee(fini));
    const auto recues = m.recues("stock.reception");
    ASSERT_EQ(recues.size(), 1u);
    const Json d = recues[0].enveloppe["donnees"];
    EXPECT_EQ(d["bon"], "bc-graine-1");
    EXPECT_EQ(d["fournisseur"], "f-brasserie");
    EXPECT_FALSE(d.contains("note"));
    EXPECT_EQ(d["lignes"], Json::parse(R"([{"produit":"s-biere","quantite":14,"cout_total":7000},
                                           {"produit":"s-gaz","quantite":2}])"));
    const Json& etat = m.serveur.lieu().etat();
    EXPECT_EQ(etat["stock"][0]["prix_achat"], 500);
    EXPECT_EQ(etat["bons_commande"][0]["lignes"][0]["quantite_recue"], 24);
    EXPECT_EQ(etat["mouvements_stock"].back()["produit"], "s-gaz");
}

// Orders and products the server sends incomplete read as empty; a product no longer tracked has
// no row but its order line is still sent; nothing typed sends nothing.
TEST(Reception, DonneesIncompletesEtRefus) {
    Modules m;
    m.connecter("m-ines", "5173");
    m.serveur.scripter("GET", "/v1/equipe/bons-commande",
                       essai::Script::json(200, Json::parse(R"([
        {"id": "b-1", "numero": "B-1", "fournisseur": null, "lignes": null},
        {"id": "b-2", "numero": "B-2", "lignes": [{"produit": "p-vieux", "quantite": 3}]}])")));
    m.serveur.scripter("GET", "/v1/stock",
                       essai::Script::json(200, Json::parse(R"([
        {"id": "p-riz", "nom": "Riz", "unite": null},
        {"id": "p-vieux", "nom": "Vieux produit", "actif": false}])")));
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirReception(ctx); });
    ASSERT_TRUE(m.voirCle("recu:p-riz"));
    EXPECT_TRUE(m.affiche("en unité · en stock 0"));
    EXPECT_FALSE(m.t.parCle(Cle("recu:p-vieux")));
    m.taperCle("bon:b-1");
    m.taperCle("enregistrer");
    EXPECT_EQ(m.textesToasts(TypeAnnonce::erreur).back(), "Donnez la quantité reçue d’au moins un produit.");
    EXPECT_TRUE(m.recues("stock.reception").empty());

    m.taperCle("bon:b-2");
    m.taperCle("enregistrer");
    ASSERT_TRUE(m.voirCle("5"));
    m.code("5173");
    ASSERT_TRUE(m.toast(TypeAnnonce::erreur, "Ce produit n’est plus suivi."));
    const auto recues = m.recues("stock.reception");
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_EQ(recues[0].enveloppe["donnees"]["lignes"], Json::parse(R"([{"produit":"p-vieux","quantite":3}])"));
    EXPECT_EQ(recues[0].enveloppe["donnees"]["bon"], "b-2");
    EXPECT_FALSE(recues[0].enveloppe["donnees"].contains("fournisseur"));
    // Refused: the form stays, ready for another try.
    ASSERT_TRUE(m.attendre([&] { return m.actif("enregistrer"); }));
    EXPECT_FALSE(*fini);
}

} // namespace
