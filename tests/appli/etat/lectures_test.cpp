// Cached reads of API paths, their offline copy, and the online flag.
#include "etat_essai.h"

#include "etat/lectures.h"
#include "noyau/erreur_api.h"

using essai::attendre;
using essai::attendreQue;
using essai::Cote;
using essai::EtatEssai;
using essai::Script;

namespace {

using Valeur = moteur::ValeurAsync<Json>;

// The fixture sets up a server with one cashier member and a scripted /v1/salle, then pairs and
// starts a register with nobody signed in. The helpers read the value for a path through
// lectureProvider.
class Lectures : public EtatEssai {
protected:
    Lectures() {
        serveur.ajouterMembre(Json{{"id", "m-1"}, {"nom_affiche", "Awa"}, {"role", "caissier"}}, "4827");
        serveur.scripter("GET", "/v1/salle", Script::json(200, salle));
        // A register with nobody signed in: no channel, no tick, the version moves only when told.
        appairer("caisse");
        demarrer();
    }
    // Keeps the read for a path alive while the returned Abonnement lives. The empty callback is
    // enough because the tests poll the value.
    moteur::Abonnement suivre(const std::string& chemin) {
        return conteneur->ecouter(lectureProvider(chemin), [] {});
    }
    const Valeur& lecture(const std::string& chemin) { return conteneur->lire(lectureProvider(chemin)); }
    // Waits until the value is no longer loading, records a test failure if it never settles, then
    // returns it.
    const Valeur& lue(const std::string& chemin) {
        EXPECT_TRUE(attendreQue([&] { return !lecture(chemin).enChargement(); }));
        return lecture(chemin);
    }
    // Counts the GET requests the server received for the path with the /v1 prefix, which tells a
    // fresh fetch from an answer served without a request.
    size_t lectures(const std::string& chemin) { return serveur.requetes("GET", "/v1" + chemin).size(); }

    const Json salle = Json::array({Json{{"id", "t-1"}, {"nom", "Table 1"}}});
};

// After the first successful read, the server is stopped and the data is refreshed. The stopped
// server records no request, so the count stays at 1, the kept copy is still served as data, and
// the online flag turns false. Once the server is back, a second request arrives and the flag
// turns true again.
TEST_F(Lectures, HorsLigneApresUnChangementDeVersionLaCopieGardeeEstServie) {
    auto abonnement = suivre("/salle");
    ASSERT_TRUE(lue("/salle").estDonnee());
    EXPECT_EQ(*lue("/salle").donnee(), salle);
    EXPECT_TRUE(conteneur->lire(enLigneProvider));

    serveur.arreter(Cote::Serveur);
    equipe().rafraichir();
    // Loading again keeps what the screen shows.
    EXPECT_EQ(LectureJson::liste(lecture("/salle")), salle.get<std::vector<Json>>());
    ASSERT_TRUE(attendreQue([&] { return lectures("/salle") == 1 && !lecture("/salle").enChargement(); }));
    EXPECT_TRUE(lue("/salle").estDonnee());
    EXPECT_EQ(*lue("/salle").donnee(), salle);
    EXPECT_FALSE(conteneur->lire(enLigneProvider));

    serveur.demarrer(Cote::Serveur);
    equipe().rafraichir();
    ASSERT_TRUE(attendreQue([&] { return lectures("/salle") == 2 && !lecture("/salle").enChargement(); }));
    EXPECT_TRUE(conteneur->lire(enLigneProvider));
}

// No earlier read succeeded, so there is no copy to fall back on and the read ends in error with
// the connection message.
TEST_F(Lectures, HorsLigneSansCopieLaLectureEchoue) {
    auto abonnement = suivre("/caisse/additions-ouvertes");
    serveur.arreter(Cote::Serveur);
    equipe().rafraichir();
    ASSERT_TRUE(attendreQue([&] { return lecture("/caisse/additions-ouvertes").estErreur(); }));
    EXPECT_EQ(LectureJson::messageErreur(lecture("/caisse/additions-ouvertes")),
              "Connexion impossible. Vérifiez votre réseau et réessayez.");
}

// Unlike a lost connection, an HTTP error from the server is shown as an error even though a copy
// exists. The list accessor still gives the previous data.
TEST_F(Lectures, UneErreurDuServeurEstMontreeMemeAvecUneCopie) {
    auto abonnement = suivre("/salle");
    ASSERT_TRUE(lue("/salle").estDonnee());
    serveur.scripter("GET", "/v1/salle", Script::erreur(500, "panne", "Le serveur est en panne."));
    equipe().rafraichir();
    ASSERT_TRUE(attendreQue([&] { return lecture("/salle").estErreur(); }));
    EXPECT_EQ(LectureJson::messageErreur(lecture("/salle")), "Le serveur est en panne.");
    // The previous value stays at hand after the failure.
    EXPECT_EQ(LectureJson::liste(lecture("/salle")), salle.get<std::vector<Json>>());

    // Loading again after a failure keeps the failure's text until the new outcome.
    serveur.scripter("GET", "/v1/salle",
                     Script::json(200, salle).retarderTete(std::chrono::milliseconds(300)));
    equipe().rafraichir();
    // The 300 ms delay on the response keeps the value loading long enough to check that the old
    // error text is still given.
    ASSERT_TRUE(attendreQue([&] { return lecture("/salle").enChargement(); }));
    EXPECT_EQ(LectureJson::messageErreur(lecture("/salle")), "Le serveur est en panne.");
    ASSERT_TRUE(attendreQue([&] { return lecture("/salle").estDonnee(); }));
    EXPECT_EQ(LectureJson::messageErreur(lecture("/salle")), std::nullopt);
}

// A 401 on a read signs the member out on the device only: the member and the member token are
// cleared, and no deconnexion request is sent.
TEST_F(Lectures, Un401DeconnecteLeMembreSansRequete) {
    const Membre awa(Json{{"id", "m-1"}, {"nom_affiche", "Awa"}, {"role", "caissier"}});
    ASSERT_EQ(attendre(equipe().connecter(awa, "4827")), std::nullopt);
    auto abonnement = suivre("/equipe/ma-caisse");
    serveur.expirerMembres();
    serveur.scripter("GET", "/v1/equipe/ma-caisse",
                     Script::erreur(401, "session_expiree", "Session expirée."));
    equipe().rafraichir();
    ASSERT_TRUE(attendreQue([&] { return lecture("/equipe/ma-caisse").estErreur(); }));
    EXPECT_FALSE(etatEquipe().membre);
    EXPECT_FALSE(api().jetonMembre());
    EXPECT_TRUE(serveur.requetes("POST", "/v1/equipe/deconnexion").empty());
}

// Two subscribers to one path share one request per version. Each refresh adds one request, and
// relireLecture forces another.
TEST_F(Lectures, DeuxEcransPartagentUneRequeteParVersionEtUnCheminPeutEtreRelu) {
    auto a = suivre("/salle");
    auto b = suivre("/salle");
    ASSERT_TRUE(lue("/salle").estDonnee());
    EXPECT_EQ(lectures("/salle"), 1u);
    equipe().rafraichir();
    ASSERT_TRUE(attendreQue([&] { return lectures("/salle") == 2 && lecture("/salle").estDonnee(); }));
    // A condition that never holds just lets 100 ms of events pass, to show that no extra request
    // follows.
    attendreQue([] { return false; }, 100);
    EXPECT_EQ(lectures("/salle"), 2u);

    relireLecture(*conteneur, "/salle");
    ASSERT_TRUE(attendreQue([&] { return lectures("/salle") == 3 && lecture("/salle").estDonnee(); }));

    // Nobody watches any more: dropped, and a later watch starts from loading.
    a.annuler();
    b.annuler();
    // Once both subscriptions are cancelled the provider is dropped. relireLecture on a path with
    // no provider then fetches nothing, so the count stays at 3.
    attendreQue([&] { return !conteneur->existe(lectureProvider("/salle")); }, 1000);
    EXPECT_FALSE(conteneur->existe(lectureProvider("/salle")));
    relireLecture(*conteneur, "/salle"); // nothing to fetch
    attendreQue([] { return false; }, 100);
    EXPECT_EQ(lectures("/salle"), 3u);
}

// liste throws ErreurType on an object or on an array of non-objects, and objet throws on an
// array. Both give nullopt while loading or for null JSON. After a plain exception the message is
// "Connexion impossible." and the previous object is still readable. An ErreurApi keeps its own
// message across rechargement.
TEST(LectureJsonTest, AccesseursSelonLaFormeDeLaValeur) {
    const Json objet{{"id", "c-1"}};
    const auto unObjet = Valeur::donnee(objet);
    EXPECT_THROW(LectureJson::liste(unObjet), ErreurType);
    EXPECT_EQ(LectureJson::objet(unObjet), objet);

    const auto uneListe = Valeur::donnee(Json::array({objet}));
    EXPECT_EQ(LectureJson::liste(uneListe), std::vector<Json>{objet});
    EXPECT_THROW(LectureJson::objet(uneListe), ErreurType);
    EXPECT_THROW(LectureJson::liste(Valeur::donnee(Json::array({1, 2}))), ErreurType);

    EXPECT_EQ(LectureJson::liste(Valeur::chargement()), std::nullopt);
    EXPECT_EQ(LectureJson::objet(Valeur::donnee(Json())), std::nullopt);
    EXPECT_EQ(LectureJson::messageErreur(unObjet), std::nullopt);

    const auto apresEchec =
        Valeur::erreur(std::make_exception_ptr(std::runtime_error("x"))).avecPrecedent(unObjet);
    EXPECT_EQ(LectureJson::messageErreur(apresEchec), "Connexion impossible.");
    EXPECT_EQ(LectureJson::objet(apresEchec), objet);
    const auto refus = Valeur::erreur(std::make_exception_ptr(ErreurApi(404, "introuvable", "Introuvable.")));
    EXPECT_EQ(LectureJson::messageErreur(refus.rechargement()), "Introuvable.");
}

} // namespace
