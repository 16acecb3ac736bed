// The remote-approval loop end to end: a waiter's discount sent without a manager becomes a request
// to the owner; the owner's decision with the owner's own code applies it on the venue.
#include "../../ecrans/lieu_essai.h"

#include "noyau/erreur_api.h"

using namespace essai_agir;

namespace {

TEST(ValidationADistance, DemandeePuisValideeParLePatron) {
    Lieu lieu("caisse", false);
    lieu.serveur.validerADistance(true);
    lieu.connecter("m-awa", "2468");
    auto suivi = lieu.agir("ligne.remise", Json{{"ligne", "l-graine-1"}, {"valeur", 50}, {"motif", "Client fidèle"}});
    lieu.code("2468");
    ASSERT_TRUE(lieu.attendre([&] { return lieu.affiche("Demander au patron à distance"); }));
    lieu.t.taper(lieu.t.parTexte("Demander au patron à distance"));
    ASSERT_TRUE(lieu.finir(*suivi));
    ASSERT_TRUE(suivi->resultat.has_value()) << suivi->echec;
    EXPECT_EQ(suivi->resultat->code, "validation_patron_demandee");
    EXPECT_EQ(lieu.toasts.back(), std::make_pair(TypeAnnonce::info,
                                                 std::string("Demande envoyée au patron : il valide depuis son téléphone.")));
    const Json envoye = lieu.operationsRecues().back().json()["operations"][0];
    EXPECT_TRUE(!envoye.contains("validateur") || envoye["validateur"].is_null()) << envoye.dump();

    Api patron(lieu.serveur.url(), nullptr, lieu.serveur.racines());
    patron.poserJetonAppareil(lieu.serveur.ouvrirSessionPatron());
    const Json liste = lieu.attendreTache(patron.lire("/patron/etab-essai/validations"));
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0]["demandeur"], (Json{{"nom_affiche", "Awa Diallo"}, {"role", "serveur"}}));
    // The owner reads which dish and how much is at stake.
    EXPECT_EQ(liste[0]["resume"], "Faire une remise : 2 × Poulet braisé (−50 %)");
    EXPECT_EQ(liste[0]["montant"], 3500);
    EXPECT_FALSE(liste[0].contains("enveloppe"));
    const std::string chemin = "/patron/etab-essai/validations/" + liste[0]["id"].get<std::string>();

    // Only the owner's code decides.
    try {
        lieu.attendreTache(patron.ecrire(chemin, Json{{"decision", "valider"}, {"pin", "2468"}}));
        ADD_FAILURE() << "un code de serveur a validé";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 403);
        EXPECT_EQ(e.message, "Code incorrect.");
    }
    const auto ligne = [&] {
        for (const Json& c : lieu.serveur.lieu().etat()["commandes"])
            for (const Json& l : c["lignes"])
                if (l.value("id", "") == "l-graine-1") return l;
        return Json();
    };
    EXPECT_EQ(ligne()["remise"], 0);

    lieu.attendreTache(patron.ecrire(chemin, Json{{"decision", "valider"}, {"pin", "3690"}}));
    EXPECT_EQ(ligne()["remise"], ligne()["montant"].get<int64_t>() / 2);
    EXPECT_TRUE(lieu.attendreTache(patron.lire("/patron/etab-essai/validations")).empty());
}

// A promo code or a loyalty reward is applied by the cashier alone (its own code, no approver):
// with remote approvals on, it is applied at once and never waits for the owner. An offered dish
// still asks, and the owner reads which dish and its price.
TEST(ValidationADistance, RemisesDeLaCaisseSansLePatron) {
    Lieu lieu("caisse", false);
    lieu.serveur.validerADistance(true);
    lieu.connecter("m-awa", "2468");
    OptionsAgir seul;
    seul.sansValidateur = true;
    auto promo = lieu.agir("ligne.remise",
                           Json{{"remise", "r-promo"}, {"session", "s-graine-2"}, {"type", "pourcentage"}, {"valeur", 10},
                                {"motif", "Code promo BIENVENUE"}, {"code_promo", "BIENVENUE"}},
                           seul);
    lieu.code("2468");
    ASSERT_TRUE(lieu.finir(*promo));
    ASSERT_TRUE(promo->resultat.has_value()) << promo->echec;
    EXPECT_EQ(promo->resultat->resultat, IssueOperation::acceptee) << promo->resultat->code.value_or("");

    auto offert = lieu.agir("ligne.remise", Json{{"remise", "r-offert"}, {"ligne", "l-graine-2"}, {"type", "offert"},
                                                 {"valeur", 100}, {"motif", "Client fidèle"}});
    lieu.code("2468");
    ASSERT_TRUE(lieu.attendre([&] { return lieu.affiche("Demander au patron à distance"); }));
    lieu.t.taper(lieu.t.parTexte("Demander au patron à distance"));
    ASSERT_TRUE(lieu.finir(*offert));
    ASSERT_TRUE(offert->resultat.has_value()) << offert->echec;
    EXPECT_EQ(offert->resultat->code, "validation_patron_demandee");

    Api patron(lieu.serveur.url(), nullptr, lieu.serveur.racines());
    patron.poserJetonAppareil(lieu.serveur.ouvrirSessionPatron());
    const Json liste = lieu.attendreTache(patron.lire("/patron/etab-essai/validations"));
    ASSERT_EQ(liste.size(), 1u) << liste.dump();
    EXPECT_EQ(liste[0]["resume"], "Offrir un plat : 2 × Bière 65 cl");
    // What offering the line costs the venue: its price after the 10 % promo applied above.
    EXPECT_EQ(liste[0]["montant"], 1440);
}

} // namespace
