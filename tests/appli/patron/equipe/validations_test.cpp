// The approvals page: each request's card, the decision sheet that takes the owner's code (a wrong
// code empties the field), and the list read again every 10 s.
#include "commun/parcours.h"
#include "../page_essai.h"

#include "patron/equipe/page_validations.h"
#include "serveur/module.h"
#include "etat/annonces.h"
#include "ui/bouton.h"

using namespace essai_patron;
using namespace moteur;
using essai::Script;
using namespace std::chrono_literals;

namespace {

// Fixture for the owner's approvals page: a 1280 × 1200 bench whose fake server is seeded with the
// team, so each request's author shows with a name and a role on its card.
class PageDesValidations : public PageEssai {
protected:
    PageDesValidations() : PageEssai({1280, 1200}, [](essai::ServeurFactice& s) { s.semerEquipe(); }) {}
    // A waiter's request as the venue makes it.
    void demander(const std::string& auteur, Json donnees) {
        // The request is put straight into the venue's state, stamped three minutes before now,
        // which is why the card then reads "il y a 3 min"; in these tests the first request seeded
        // shows under the key v-1.
        essai::lieu::demanderAuPatron(b.serveur.lieu().etat(),
                                      Json{{"id", "op-" + auteur}, {"type", "ligne.remise"}, {"auteur", auteur},
                                           {"donnees", std::move(donnees)}},
                                      essai::iso8601(std::chrono::system_clock::now() - 3min));
    }
};

// With no request in the venue's state, the page shows its empty state and the hint below it.
TEST_F(PageDesValidations, RienAValider) {
    b.monter(cree<PageValidations>());
    ASSERT_TRUE(voit("Rien à valider"));
    EXPECT_TRUE(b.t.parTexte("Les demandes de votre équipe apparaîtront ici."));
}

TEST_F(PageDesValidations, CodeFauxPuisValide) {
    // A montant in the data is what makes the card carry its "montant:v-1" amount.
    demander("m-koffi", Json{{"ligne", "l-graine-1"}, {"valeur", 50}, {"motif", "Client fidèle"}, {"montant", 1500}});
    b.monter(cree<PageValidations>());
    ASSERT_TRUE(voit("Koffi (Serveur) · il y a 3 min"));
    EXPECT_TRUE(b.t.parTexte("Faire une remise : 2 × Poulet braisé (−50 %)"));
    EXPECT_TRUE(b.t.parCle("montant:v-1"));

    taper("valider:v-1");
    ASSERT_TRUE(voit("Valider avec votre code"));
    // Three digits: the button stays off and Enter does nothing.
    b.t.entrerTexte(b.t.parCle("code-patron"), "456");
    b.t.pomper();
    EXPECT_FALSE(actif("envoyer-decision"));
    b.t.toucher(Qt::Key_Return);
    b.t.pomper();
    // No POST reached the server, so a code shorter than four digits is stopped on the page
    // itself.
    EXPECT_TRUE(b.serveur.requetes("POST", "/v1/patron/etab-essai/validations/v-1").empty());

    // A wrong code: the server's message, the field emptied, the button off again.
    b.t.entrerTexte(b.t.parCle("code-patron"), "1111");
    b.t.pomper();
    ASSERT_TRUE(actif("envoyer-decision"));
    b.t.toucher(Qt::Key_Return);
    // The 403 answer reaches the owner as a toast carrying the server's own message.
    ASSERT_TRUE(dernierToast("Code incorrect.")) << derniere();
    b.t.pomper();
    EXPECT_EQ(b.t.texteDe(b.t.parCle("code-patron")), "");
    EXPECT_FALSE(actif("envoyer-decision"));

    b.t.entrerTexte(b.t.parCle("code-patron"), "4567");
    b.t.pomper();
    // The button's handler is called directly, so after one pump the test can see the button
    // turned off while the answer is pending.
    dynamic_cast<const Bouton&>(b.t.parCle("envoyer-decision")->element()).onTap();
    b.t.pomper();
    EXPECT_FALSE(actif("envoyer-decision")); // busy until the answer
    ASSERT_TRUE(dernierToast("Validé : le restaurant est prévenu.")) << derniere();
    EXPECT_EQ(b.serveur.requetes("POST", "/v1/patron/etab-essai/validations/v-1").back().json(),
              (Json{{"decision", "valider"}, {"pin", "4567"}}));
    // Once decided, the request is gone from the list and the sheet has closed.
    ASSERT_TRUE(voit("Rien à valider"));
    EXPECT_FALSE(b.t.parCle("code-patron"));
}

TEST_F(PageDesValidations, CartesEtLectureToutesLesDixSecondes) {
    // This answer is served only for the first read; later reads fall back to the fake server's
    // own list, which holds no request, so card x leaves the page.
    b.serveur.scripter(
        "GET", "/v1/patron/etab-essai/validations",
        Script::json(200, Json::array({Json{{"id", "x"}, {"resume", "Offrir un plat"}, {"montant", 0}},
                                       Json{{"id", "y"}, {"resume", "Annuler un paiement"},
                                            {"demandeur", {{"nom_affiche", "Zoé"}, {"role", "plongeur"}}}}}))
            .seulement(1));
    b.monter(cree<PageValidations>());
    // Card x has no requester, so its name and role come out empty as " ()"; neither card has a
    // date, and both read "à l’instant".
    ASSERT_TRUE(voit(" () · à l’instant"));
    EXPECT_TRUE(b.t.parTexte("Zoé (plongeur) · à l’instant"));
    EXPECT_TRUE(b.t.parCle("montant:x"));
    // A montant of 0 still shows an amount, but a card without the field shows none.
    EXPECT_FALSE(b.t.parCle("montant:y"));

    // Refusing opens its sheet; the request decided elsewhere leaves the page at the next read,
    // the open sheet stays.
    taper("refuser:x");
    ASSERT_TRUE(voit("Refuser avec votre code"));
    EXPECT_EQ(dynamic_cast<const Bouton&>(b.t.parCle("envoyer-decision")->element()).variante, Variante::danger);
    // Counting the reads done so far lets the wait below see a new read, not the first one.
    const size_t lectures = b.serveur.requetes("GET", "/v1/patron/etab-essai/validations").size();
    ASSERT_TRUE(b.attendreQue([&] {
        return b.serveur.requetes("GET", "/v1/patron/etab-essai/validations").size() > lectures;
    }, 200ms));
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return !b.t.parCle("demande:x");
    }));
    EXPECT_TRUE(b.t.parCle("code-patron"));
}

// Only the first read fails; Réessayer reads again and gets the fake server's empty list.
TEST_F(PageDesValidations, PremiereLectureEnEchec) {
    b.serveur.scripter("GET", "/v1/patron/etab-essai/validations",
                       Script::erreur(500, "panne", "Serveur en panne.").seulement(1));
    b.monter(cree<PageValidations>());
    ASSERT_TRUE(voit("Serveur en panne."));
    b.t.taper(b.t.parTexte("Réessayer"));
    ASSERT_TRUE(voit("Rien à valider"));
}

// Renders the list and the open decision sheet at a wide and a narrow width and saves each as a
// PNG.
GALERIE_F(PageDesValidations, Galerie) {
    demander("m-koffi", Json{{"ligne", "l-graine-1"}, {"valeur", 50}, {"motif", "Client fidèle"}, {"montant", 1500}});
    demander("m-awa", Json{{"ligne", "l-graine-2"}, {"valeur", 100}, {"motif", "Bière renversée"}});
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 900}}, std::pair{"etroite", Taille{390, 1100}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageValidations>());
        ASSERT_TRUE(voit("Validations à distance"));
        ASSERT_TRUE(voit("Faire une remise : 2 × Poulet braisé (−50 %)"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-validations-" + nom + ".png");
        taper("valider:v-1");
        ASSERT_TRUE(voit("Valider avec votre code"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-validations-decision-" + nom + ".png");
        // Going back closes the sheet before the page is mounted again at the next width.
        b.t.revenir();
        b.t.pomper();
    }
}

} // namespace
