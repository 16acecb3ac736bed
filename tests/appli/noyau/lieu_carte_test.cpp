// The demo venue's owner menu and stock: what the owner changes is what the staff read, the typed
// list and CSV readings, and the stock that staff movements, counts and sales move.
#include "serveur/etablissement.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>

using essai::Etablissement;

namespace {

// `instant` is declared before `lieu`, so it is set before the clock lambda is stored. The lambda
// reads it on each call, so a test can move time by changing it.
class LieuCarte : public ::testing::Test {
protected:
    LieuCarte() : lieu(Etablissement::graine(), [this] { return instant; }) {
        Etablissement::semerEquipe(lieu.etat());
    }
    // The content type and body are empty when `corps` is null. If the venue does not handle the
    // path, the call fails the expectation and gives {0, null}.
    std::pair<int, Json> ecrire(const std::string& methode, const std::string& chemin, const Json& corps = Json()) {
        auto r = lieu.ecrirePatron(methode, "/patron/etab-essai" + chemin, corps.is_null() ? "" : "application/json",
                                   corps.is_null() ? "" : corps.dump(), "https://127.0.0.1:1");
        EXPECT_TRUE(r) << chemin;
        return r ? std::pair{r->first, Json::parse(r->second)} : std::pair{0, Json()};
    }
    // Reads as the owner. A refused read gives null.
    Json lire(const std::string& chemin) { return lieu.lire("/patron/etab-essai" + chemin, {"", "patron"}).value_or(Json()); }
    // Searches the staff menu, as read by m-koffi on a phone, across all categories. It gives null
    // when the dish is absent, which is how the deletion below is checked.
    Json platDuPersonnel(const std::string& id) {
        const Json menu = lieu.lire("/menus/chez-essai", {"m-koffi", "telephone"}).value();
        for (const Json& c : menu["categories"])
            for (const Json& p : c["plats"])
                if (p["id"] == id) return p;
        return Json();
    }
    // Applies the operation with m-chantal as author, and expects it to be accepted.
    void operation(const char* type, Json donnees) {
        const Json r = lieu.appliquer(Json{{"type", type}, {"auteur", "m-chantal"}, {"donnees", std::move(donnees)}});
        EXPECT_EQ(r["resultat"], "acceptee") << r.dump();
    }

    // The seed's deliveries and orders are dated when it is made: the venue's clock is that time.
    std::chrono::system_clock::time_point instant = std::chrono::system_clock::now();
    Etablissement lieu;
};

TEST_F(LieuCarte, CeQueLePatronChangeEstCeQueLePersonnelLit) {
    EXPECT_EQ(ecrire("PATCH", "/plats/p-poulet", {{"epuise", true}}).first, 200);
    EXPECT_EQ(platDuPersonnel("p-poulet")["epuise"], true);
    // The owner's category listing gives each dish its category id.
    EXPECT_EQ(lire("/categories")[0]["plats"][0]["categorie"], "c-plats");

    // A new category at the place the owner saw, a dish in it, moved, then removed.
    const auto [statut, categorie] = ecrire("POST", "/categories", {{"nom", "Grillades"}, {"poste", "bar"}, {"ordre", 1}});
    EXPECT_EQ(statut, 201);
    EXPECT_EQ(lire("/categories")[1]["nom"], "Grillades");
    const std::string id = categorie["id"];
    const auto plat = ecrire("POST", "/plats",
                             {{"categorie", id},
                              {"nom", "Brochettes"},
                              {"prix", 1500},
                              {"groupes_options",
                               {{{"nom", "Sauce"}, {"choix_min", 0}, {"choix_max", 1},
                                 {"options", {{{"nom", "Piment"}, {"supplement", 0}, {"disponible", true}}}}}}}});
    ASSERT_EQ(plat.first, 201);
    // The option was posted without an id. The venue gives it one, and the staff menu shows it.
    EXPECT_FALSE(platDuPersonnel(plat.second["id"])["groupes_options"][0]["options"][0]["id"].get<std::string>().empty());
    EXPECT_EQ(ecrire("DELETE", "/categories/" + id).first, 409); // not empty
    // Moving the dish back to c-plats empties the new category, so the second delete succeeds.
    EXPECT_EQ(ecrire("PATCH", "/plats/" + plat.second["id"].get<std::string>(), {{"categorie", "c-plats"}}).first, 200);
    EXPECT_EQ(ecrire("DELETE", "/categories/" + id).first, 200);
    EXPECT_EQ(ecrire("DELETE", "/plats/" + plat.second["id"].get<std::string>()).first, 200);
    EXPECT_TRUE(platDuPersonnel(plat.second["id"]).is_null());

    // What the venue refuses, with its own words.
    struct Cas {
        const char* methode;
        const char* chemin;
        Json corps;
        int statut;
    };
    // The cases are a blank name, a missing price, a negative price, an unknown category and an
    // emptied name, each giving 400, plus an unknown dish giving 404.
    const Cas cas[] = {
        {"POST", "/categories", {{"nom", "  "}}, 400},
        {"POST", "/plats", {{"categorie", "c-plats"}, {"nom", "Riz"}}, 400},
        {"POST", "/plats", {{"categorie", "c-plats"}, {"nom", "Riz"}, {"prix", -5}}, 400},
        {"POST", "/plats", {{"categorie", "inconnue"}, {"nom", "Riz"}, {"prix", 5}}, 400},
        {"PATCH", "/plats/p-poulet", {{"nom", ""}}, 400},
        {"PATCH", "/plats/absent", {{"epuise", true}}, 404},
    };
    for (const Cas& c : cas) {
        const auto [s, corps] = ecrire(c.methode, c.chemin, c.corps);
        EXPECT_EQ(s, c.statut) << c.chemin << " " << c.corps.dump();
        // Every refusal must carry a non-empty message.
        EXPECT_FALSE(corps.value("message", std::string()).empty());
    }
    // Another venue's paths are not this one's.
    EXPECT_FALSE(lieu.ecrirePatron("POST", "/patron/autre/categories", "application/json", "{}", ""));
}

TEST_F(LieuCarte, UneListeEcriteEtUnCsvSontLus) {
    // The text includes prices with spaces inside ("3 500", "1 500 F"), a blank line, a title
    // ending in " :", a number inside a name ("65 cl"), a zero price and a lone word.
    const auto [statut, lu] = ecrire("POST", "/carte/lecture",
                                     {{"texte", "Grillades\nPoulet braisé 3 500\nBrochettes de bœuf 1 500 F\n\n"
                                                "Boissons :\nBéninoise 65 cl 1 000\nEau 0\nCafé"}});
    ASSERT_EQ(statut, 200);
    EXPECT_EQ(lu["source"], "texte");
    const Json& c = lu["categories"];
    ASSERT_EQ(c.size(), 3u);
    // The first dish matches a dish already on the menu.
    EXPECT_EQ(c[0]["plats"][0]["deja_la"], true);
    EXPECT_EQ(c[0]["plats"][1]["nom"], "Brochettes de bœuf");
    EXPECT_EQ(c[0]["plats"][1]["prix"], 1500);
    EXPECT_EQ(c[1]["nom"], "Boissons");
    EXPECT_EQ(c[1]["poste"], "bar");
    EXPECT_EQ(c[1]["plats"][0]["nom"], "Béninoise 65 cl");
    EXPECT_EQ(c[1]["plats"][0]["prix"], 1000);
    // A price of 0 is kept but flagged for checking.
    EXPECT_EQ(c[1]["plats"][1]["a_verifier"], true);
    EXPECT_EQ(c[2]["nom"], "Café"); // a title alone

    // The fields are separated by semicolons. The quoted "6 000" is read as 6000.
    const std::string csv = "Catégorie;Nom;Prix\nGrillades;Agouti;\"6 000\"\nGrillades;Lapin;5000\nBoissons;Sodabi;500\n";
    // The multipart body uses CRLF line ends, and its part is named `fichier`. Its delimiters
    // `--x` match `boundary=x` in the content type.
    const std::string corps = "--x\r\nContent-Disposition: form-data; name=\"fichier\"; filename=\"carte.csv\"\r\n"
                              "Content-Type: text/csv\r\n\r\n" + csv + "\r\n--x--\r\n";
    const auto r = lieu.ecrirePatron("POST", "/patron/etab-essai/carte/lecture", "multipart/form-data; boundary=x", corps, "");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->first, 200) << r->second;
    const Json fichier = Json::parse(r->second);
    EXPECT_EQ(fichier["source"], "fichier");
    EXPECT_EQ(fichier["categories"][0]["plats"][0]["prix"], 6000);
    // Sodabi, in the second category, is already on the menu.
    EXPECT_EQ(fichier["categories"][1]["plats"][0]["deja_la"], true);
}

TEST_F(LieuCarte, LeStockSuitLesLivraisonsLesVentesEtLesComptes) {
    // Finds the product by id in the owner's list, or gives null.
    const auto produit = [&](const std::string& id) {
        const Json produits = lire("/stock/produits");
        for (const Json& p : produits)
            if (p["id"] == id) return p;
        return Json();
    };
    // 48 delivered, 12 out to the bar, 2 sold by the seeded orders.
    EXPECT_EQ(produit("s-biere")["niveau"], 34);
    // The 12 bottles taken out to the bar are reported on their own.
    EXPECT_EQ(produit("s-biere")["au_bar"], 12);
    EXPECT_EQ(produit("s-biere")["plats"][0]["nom"], "Bière 65 cl");
    EXPECT_EQ(produit("s-poulet")["alerte"], true); // 4 left, warned from 5 down
    // The seeded orders sold two braised chickens: their product went down by two.
    EXPECT_EQ(produit("s-poulet")["niveau"], 2);

    operation("stock.mouvement", {{"produit", "s-sodabi"}, {"type", "perte"}, {"quantite", 1}, {"note", "Bouteille cassée"}});
    // A count of 33 against a level of 34 records a shortfall of 1.
    operation("stock.inventaire", {{"produit", "s-biere"}, {"compte", 33}});
    const Json inventaires = lire("/stock/inventaires");
    ASSERT_EQ(inventaires.size(), 1u);
    EXPECT_EQ(inventaires[0]["ecart"], -1);
    // The shortfall is valued at −1 × 450 = −450, using the product's purchase price.
    EXPECT_EQ(inventaires[0]["valeur_ecart"], -450);
    // The member's name comes from the operation's author, m-chantal.
    EXPECT_EQ(inventaires[0]["membre"], "Chantal");
    EXPECT_EQ(produit("s-biere")["niveau"], 33);
    EXPECT_EQ(produit("s-biere")["dernier_inventaire"]["ecart"], -1);

    const Json pertes = lire("/stock/mouvements?type=perte")["mouvements"];
    ASSERT_EQ(pertes.size(), 1u);
    EXPECT_EQ(pertes[0]["produit"], "Sodabi");
    // A loss is stored as a negative quantity and shown by product name.
    EXPECT_EQ(pertes[0]["quantite"], -1);
    EXPECT_EQ(pertes[0]["type_libelle"], "Perte");
    EXPECT_EQ(lire("/stock/mouvements")["mouvements"].size(), 9u); // 5 seeded, 2 sales, the loss, the count
    // A date range before the seed contains no movements.
    EXPECT_TRUE(lire("/stock/mouvements?depuis=2020-01-01&jusqu=2020-01-07")["mouvements"].empty());

    const Json bar = lire("/stock");
    ASSERT_EQ(bar.size(), 1u);
    // The bar sheet has one row, the beer, with the 12 bottles out.
    EXPECT_EQ(bar[0]["produit"], "Béninoise 65 cl");
    EXPECT_EQ(bar[0]["sorties"], 12);
    EXPECT_TRUE(lire("/stock?date_journee=2020-01-01").empty());

    // The owner adds and retires products.
    const auto [s, cree] = ecrire("POST", "/stock/produits", {{"nom", "Riz 25 kg"}, {"unite", ""}, {"categorie", "cuisine"},
                                                              {"seuil_alerte", 0}, {"prix_achat", nullptr}});
    EXPECT_EQ(s, 201);
    // The empty unit comes back as the default "unité".
    EXPECT_EQ(cree["unite"], "unité");
    EXPECT_EQ(ecrire("PATCH", "/stock/produits/" + cree["id"].get<std::string>(),
                     {{"nom", "Riz 25 kg"}, {"categorie", "cuisine"}, {"actif", false}}).first, 200);
    // A retired product stays in the list, with `actif` set to false.
    EXPECT_EQ(produit(cree["id"])["actif"], false);
}

} // namespace
