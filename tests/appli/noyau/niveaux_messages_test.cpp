#include "noyau/messages_refus.h"
#include "noyau/niveaux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

TEST(Niveaux, CatalogueEtNiveaux) {
    const auto& catalogue = operations::catalogue();
    ASSERT_EQ(catalogue.size(), 57u);
    EXPECT_EQ(catalogue.front().type, "appareil.lier_local");
    EXPECT_EQ(catalogue.back().type, "ticket.statut");
    EXPECT_TRUE(std::is_sorted(catalogue.begin(), catalogue.end(),
                               [](const auto& a, const auto& b) { return a.type < b.type; }));
    const std::set<std::string_view> niveaux = {"aucune", "pin", "pin+validateur", "pin|pin+validateur",
                                                "aucune|pin+validateur"};
    for (const auto& e : catalogue) {
        EXPECT_TRUE(niveaux.count(e.niveau)) << e.type;
        EXPECT_FALSE(e.roles.empty()) << e.type;
    }

    const struct {
        const char* type;
        const char* niveau;
    } cas[] = {
        {"caisse.ouvrir", "pin"},
        {"paiement.enregistrer", "aucune|pin+validateur"},
        {"caisse.cloturer", "pin|pin+validateur"},
        {"ligne.annuler", "pin+validateur"},
        {"commande.envoyer", "aucune"},
        {"session.liberer", "aucune|pin+validateur"},
        {"remise_caisse.creer", "pin"},
        {"inconnu.faire", "aucune"},
        {"", "aucune"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(operations::niveau(c.type), c.niveau) << c.type;

    const auto servir = operations::roles("ligne.servir");
    EXPECT_EQ(std::vector<std::string_view>(servir.begin(), servir.end()),
              (std::vector<std::string_view>{"serveur", "gerant", "patron", "caissier", "cuisine", "bar"}));
    EXPECT_TRUE(operations::roles("inconnu.faire").empty());
}

TEST(MessagesRefus, TexteSelonLeCodeOuLeMessage) {
    ASSERT_EQ(messages::textesRefus().size(), 37u);
    EXPECT_EQ(messages::textesRefus().front().first, "plafond_ardoise_depasse");
    EXPECT_EQ(messages::textesRefus().back().first, "code_promo_invalide");

    const struct {
        std::optional<std::string_view> code;
        std::optional<std::string_view> message;
        const char* texte;
    } cas[] = {
        {"pin_faux", "Mauvais code du serveur", "Code incorrect."},
        {"pin_faux", std::nullopt, "Code incorrect."},
        {"validateur_requis", std::nullopt, "Il faut le code d’un gérant ou du patron."},
        {"plafond_ardoise_depasse", "", "Plafond de l’ardoise dépassé : il faut le code du patron."},
        {"etat_invalide", std::nullopt, "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran."},
        {"hors_ligne", std::nullopt, "Hors ligne : utilisez l’appli Brasto pour continuer sans internet."},
        {"reseau", std::nullopt, "Connexion impossible. Vérifiez le réseau et réessayez."},
        {"code_inconnu", "Texte du serveur.", "Texte du serveur."},
        {"code_inconnu", "", "Action refusée."},
        {"code_inconnu", std::nullopt, "Action refusée."},
        {std::nullopt, "Texte du serveur.", "Texte du serveur."},
        {std::nullopt, std::nullopt, "Action refusée."},
    };
    for (const auto& c : cas)
        EXPECT_EQ(messages::messageRefus(c.code, c.message), c.texte);
}
