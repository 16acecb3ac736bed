// Loyalty claims of sales paid offline: kept on the device, sent later, dropped after 7 days.
#include "commun/horloge_essai.h"
#include "etat_essai.h"

#include "etat/points_en_attente.h"
#include "noyau/format.h"

using essai::attendre;
using essai::attendreQue;
using essai::Cote;
using essai::EtatEssai;
using essai::Script;
using namespace std::chrono_literals;

namespace {

// Tests the keeping, sending and expiring of loyalty claims for sales made offline, through the
// garderPoints and envoyerPoints functions of points_en_attente. Each test runs on a device paired
// as "caisse", with the test clock fixed at 09:00 on one day and a server that answers every claim
// with 200 unless the test scripts otherwise. The claims live as a JSON array in the database
// setting "points_en_attente", which gardes reads back. envois lists the bodies the server
// received, in order. A test moves time by changing maintenant and then calling horloge->regler,
// so each stored "depuis" stamp follows that clock.
class Points : public EtatEssai {
protected:
    Points() {
        appairer("caisse");
        demarrer();
        // The fixed instant is what gives the exact "depuis" stamps checked below, such as
        // 2026-03-10T09:00:00.000Z.
        horloge.emplace(maintenant);
        serveur.scripter("POST", "/v1/fidelite/achats", Script::json(200, Json::object()));
    }

    std::shared_ptr<BaseLocale> laBase() { return conteneur->lire(baseProvider); }
    void garder(std::optional<std::string> commande, std::optional<std::string> session,
                std::string telephone) {
        attendre(points_en_attente::garderPoints(laBase(), std::move(commande), std::move(session),
                                                 std::move(telephone)));
    }
    std::vector<std::string> envoyer() {
        return attendre(points_en_attente::envoyerPoints(conteneur->lire(apiProvider), laBase()));
    }
    Json gardes() {
        const auto texte = attendre(base().reglage("points_en_attente"));
        // A null Json when the setting is absent, so tests can tell "nothing kept" from an empty
        // array.
        return texte ? Json::parse(*texte) : Json();
    }
    std::vector<Json> envois() {
        std::vector<Json> corps;
        for (const auto& r : serveur.requetes("POST", "/v1/fidelite/achats"))
            corps.push_back(r.json());
        return corps;
    }

    format::Instant maintenant = std::chrono::sys_days(std::chrono::year(2026) / 3 / 10) + 9h;
    std::optional<essai::HorlogeA> horloge;
};

TEST_F(Points, UneVenteNeGardeQueSaDerniereDemande) {
    garder(std::nullopt, "s-1", "+22990000001");
    garder("c-1", std::nullopt, "+22990000002");
    maintenant += 1min;
    horloge->regler(maintenant);
    // Same session s-1 as the first claim: its earlier entry is dropped and the new one goes after
    // c-1, stamped 09:01. The claim for c-1 stays where it was.
    garder(std::nullopt, "s-1", "+22990000003");
    const Json g = gardes();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(
        g[0],
        (Json{{"telephone", "+22990000002"}, {"commande", "c-1"}, {"depuis", "2026-03-10T09:00:00.000Z"}}));
    EXPECT_EQ(
        g[1],
        (Json{{"telephone", "+22990000003"}, {"session", "s-1"}, {"depuis", "2026-03-10T09:01:00.000Z"}}));
}

TEST_F(Points, ReponsesMeleesEtDemandesTropVieilles) {
    garder(std::nullopt, "s-vieille", "+1");
    maintenant += std::chrono::days(2);
    horloge->regler(maintenant);
    garder(std::nullopt, "s-ok", "+2");
    garder(std::nullopt, "s-pas-reglee", "+3");
    garder("c-refusee", std::nullopt, "+4");
    maintenant += std::chrono::days(6);
    // With the 7-day limit, s-vieille (8 days) is dropped unsent, and the other three (6 days) are
    // sent.
    horloge->regler(maintenant); // the first claim is now 8 days old, the others 6
    serveur.enchainer("POST", "/v1/fidelite/achats",
                      {Script::json(200, Json::object()),
                       Script::erreur(409, "addition_non_reglee", "Pas réglée."),
                       Script::erreur(404, "client_inconnu", "Client inconnu.")});

    // Answers match the claims in kept order. 200 adds a success line. 409 keeps s-pas-reglee and
    // adds no line. 404 drops c-refusee and passes on the server's message.
    EXPECT_EQ(envoyer(), (std::vector<std::string>{
                             "Points Zimo Fidélité ajoutés pour la vente faite sans réseau.",
                             "Points non ajoutés pour une vente faite sans réseau : Client inconnu."}));
    // The old claim went without a request.
    ASSERT_EQ(envois().size(), 3u);
    // Each body holds the phone number, accord true, and either the session or the order, with no
    // "depuis" stamp.
    EXPECT_EQ(envois()[0], (Json{{"telephone", "+2"}, {"accord", true}, {"session", "s-ok"}}));
    EXPECT_EQ(envois()[2], (Json{{"telephone", "+4"}, {"accord", true}, {"commande", "c-refusee"}}));
    const Json g = gardes();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0]["session"], "s-pas-reglee");

    // Settled later: sent, and the setting is gone.
    EXPECT_EQ(envoyer().size(), 1u);
    // Once the last claim goes, the setting is removed rather than left as an empty array.
    EXPECT_FALSE(attendre(base().reglage("points_en_attente")));
    EXPECT_TRUE(envoyer().empty());
}

TEST_F(Points, SansReseauToutesLesDemandesRestentDansLOrdre) {
    garder(std::nullopt, "s-1", "+1");
    garder(std::nullopt, "s-2", "+2");
    garder("c-3", std::nullopt, "+3");
    const Json avant = gardes();
    serveur.arreter(Cote::Serveur);
    // An unreachable server keeps every claim unchanged and in order, and gives no message.
    EXPECT_TRUE(envoyer().empty());
    EXPECT_EQ(gardes(), avant);
}

TEST_F(Points, UnSeulEnvoiALaFoisEtLesDemandesGardeesPendantRestent) {
    garder(std::nullopt, "s-1", "+1");
    // The 300 ms delay on the head keeps the first sender waiting, so the second call runs while a
    // send is still in flight.
    serveur.scripter("POST", "/v1/fidelite/achats", Script::json(200, Json::object()).retarderTete(300ms));
    auto premier = points_en_attente::envoyerPoints(conteneur->lire(apiProvider), laBase());
    // A second sender while the first waits for its answer claims nothing twice.
    EXPECT_TRUE(envoyer().empty());
    garder("c-2", std::nullopt, "+2");
    // The claim c-2, kept while the first send waited, survives that sender's write and is not
    // sent.
    EXPECT_EQ(attendre(std::move(premier)).size(), 1u);
    EXPECT_EQ(envois().size(), 1u);
    const Json g = gardes();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0]["commande"], "c-2");
}

TEST_F(Points, LeTourEnvoieLesDemandesUneFoisLaFileVide) {
    const auto vues = suivreAnnonces();
    garder(std::nullopt, "s-1", "+1");
    // This entry keeps the queue non-empty, because the server answers /v1/operations with 500.
    attendre(base().mettreEnFile("op-1", "ticket.statut", "{}")); // an entry the server will refuse to read
    serveur.effacerScripts();
    serveur.scripter("POST", "/v1/fidelite/achats", Script::json(200, Json::object()));
    serveur.scripter("POST", "/v1/operations", Script::erreur(500, "panne", "Panne."));
    const Membre awa(Json{{"id", "m-1"}, {"nom_affiche", "Awa"}, {"role", "caissier"}});
    serveur.ajouterMembre(awa.json(), "4827");
    ASSERT_EQ(attendre(equipe().connecter(awa, "4827")), std::nullopt);
    avancer(std::chrono::seconds(31), std::chrono::seconds(1));
    // The queue still holds an entry: the claim waits.
    EXPECT_TRUE(envois().empty());
    attendre(base().retirer("op-1"));
    // With the queue empty, the next 30 s of clock send the claim and show its success as an info
    // notice.
    avancer(std::chrono::seconds(30), std::chrono::seconds(1));
    ASSERT_TRUE(attendreQue([&] { return !vues->empty(); }));
    EXPECT_EQ(vues->at(0).type, TypeAnnonce::info);
    EXPECT_EQ(vues->at(0).texte, "Points Zimo Fidélité ajoutés pour la vente faite sans réseau.");
}

} // namespace
