// Printing a bill from a screen: the detail the caller holds or the order's detail read from the
// fake venue server, onto the cash-register printers listening on 127.0.0.1.
#include "appli/etat/banc_impression.h"
#include "appli/etat/etat_essai.h"
#include "ecrans/imprimantes/imprimer_addition.h"
#include "etat/imprimantes.h"

using namespace essai_impression;
using impression::Usage;

namespace {

// One served line (2 × Poulet DG, 9000) with its totals and the server's display name. The first
// test finds "Poulet DG" and "Servi par Awa" in the printed job.
Json detailAddition() {
    return Json{{"lignes",
                 Json::array({Json{
                     {"statut", "servie"}, {"quantite", 2}, {"nom_plat", "Poulet DG"}, {"montant", 9000}}})},
                {"addition", Json{{"brut", 9000}, {"total_du", 9000}, {"reste_a_payer", 9000}}},
                {"serveur", Json{{"nom_affiche", "Awa"}}}};
}

class ImprimerAddition : public essai::EtatEssai {
protected:
    // Registers one cash-usage printer listening locally. It is awaited so the printer list is in
    // place before anything is printed.
    void imprimante() {
        essai::attendre(conteneur->notifier(imprimantesProvider)
                            .enregistrer(caisse.imprimante("Caisse", {Usage::caisse})));
    }
    ImprimanteEcoute caisse;
    // Built from the base's container at member initialisation, after the base class is
    // constructed.
    Toasts toasts{*conteneur};
};

} // namespace

TEST_F(ImprimerAddition, LitLeDetailDeLaCommandeEtLImprime) {
    appairer();
    demarrer();
    imprimante();
    serveur.scripter("GET", "/v1/commandes/c-1/detail", essai::Script::json(200, detailAddition()));
    // With no detail given, the order's detail is read from /v1/commandes/c-1/detail, and the
    // label "A-12" appears on the ticket.
    essai::attendre(imprimerAddition(*conteneur, std::nullopt, "A-12", "c-1"));
    ASSERT_TRUE(caisse.attendreTravaux(1));
    ASSERT_EQ(caisse.travaux.size(), 1u);
    EXPECT_TRUE(caisse.travaux[0].contains("A-12"));
    EXPECT_TRUE(caisse.travaux[0].contains("Servi par Awa"));
    EXPECT_TRUE(caisse.travaux[0].contains("Poulet DG"));
    ASSERT_EQ(serveur.requetes("GET", "/v1/commandes/c-1/detail").size(), 1u);
    EXPECT_EQ(toasts.textes(TypeAnnonce::succes),
              std::vector<std::string>{"Addition envoyée à l’imprimante."});

    // A detail already held is printed as it is, without a read.
    essai::attendre(imprimerAddition(*conteneur, detailAddition(), "Table 4"));
    ASSERT_TRUE(caisse.attendreTravaux(2));
    ASSERT_EQ(caisse.travaux.size(), 2u);
    EXPECT_TRUE(caisse.travaux[1].contains("Table 4"));
    // Still one request: the held detail was printed without a read.
    EXPECT_EQ(serveur.requetes("GET", "/v1/commandes/c-1/detail").size(), 1u);
}

TEST_F(ImprimerAddition, SansReseauRienNeSortEtCeciEstDit) {
    appairer();
    demarrer();
    imprimante();
    // With the server side stopped, the read fails: the network message is shown and nothing is
    // printed.
    serveur.arreter(essai::Cote::Serveur);
    essai::attendre(imprimerAddition(*conteneur, std::nullopt, "A-12", "c1"));
    EXPECT_TRUE(caisse.travaux.empty());
    EXPECT_EQ(toasts.textes(TypeAnnonce::erreur),
              std::vector<std::string>{"Sans réseau, cette addition ne peut pas être imprimée."});
    serveur.demarrer(essai::Cote::Serveur);
    serveur.scripter("GET", "/v1/commandes/c1/detail",
                     essai::Script::erreur(404, "introuvable", "Commande inconnue."));
    essai::attendre(imprimerAddition(*conteneur, std::nullopt, "A-12", "c1"));
    EXPECT_EQ(toasts.textes(TypeAnnonce::erreur).back(), "Commande inconnue.");
    EXPECT_TRUE(caisse.travaux.empty());
}

TEST_F(ImprimerAddition, RienAvantQueLAppareilSoitPret) {
    // Not paired: nothing is printed and no toast is shown.
    demarrer(); // not paired
    essai::attendre(imprimerAddition(*conteneur, detailAddition(), "Table 4"));
    EXPECT_TRUE(toasts.recus.empty());
    EXPECT_TRUE(caisse.travaux.empty());
}
