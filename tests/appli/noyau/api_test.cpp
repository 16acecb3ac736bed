#include "noyau/api.h"
#include "noyau/erreur_api.h"

#include "appli/noyau/client_compte.h"
#include "appli/noyau/erreur_de.h"
#include "commun/attendre.h"
#include "commun/horloge_essai.h"
#include "commun/port_ferme.h"
#include "serveur/certificats.h"
#include "serveur/serveur_factice.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using essai::Cote;
using essai::Panne;
using essai::Script;

using essai::erreurDe;

namespace {

const std::string kReseau = "Connexion impossible. Vérifiez votre réseau et réessayez.";

// Limits wide enough for a loaded machine where the limits are not what a test is about...
Api::Limites limitesLarges() {
    Api::Limites l;
    l.connexionBoitier = 2000ms;
    l.boitier = l.serveur = l.teteEnvoi = l.corpsEnvoi = l.teteTelechargement = l.corpsTelechargement =
        3000ms;
    return l;
}

// ...and short ones where they are, so that a peer that hangs costs well under a second.
Api::Limites limitesCourtes() {
    Api::Limites l;
    l.connexionBoitier = 300ms;
    l.boitier = l.serveur = l.teteEnvoi = l.corpsEnvoi = l.teteTelechargement = l.corpsTelechargement = 800ms;
    return l;
}

using essai::ClientCompte;

int indexEntete(const essai::RequeteHttp& r, const QByteArray& nom) {
    for (int i = 0; i < r.entetes.size(); ++i)
        if (r.entetes[i].first.compare(nom, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

class ApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        api = std::make_unique<Api>(serveur.url(), nullptr, serveur.racines());
        api->poserLimites(limitesLarges());
        jeton = serveur.ajouterAppareil("app-1", "caisse", "");
        api->poserJetonAppareil(jeton);
    }

    // Opens the connection to the server first, so that timings measure the limits only.
    void limitesCourtesApresEchauffement() {
        essai::attendre(api->lire("/equipe/membres"));
        api->poserLimites(limitesCourtes());
    }

    qint64 dureeEchec(QCoro::Task<Json>&& tache) {
        QElapsedTimer chrono;
        chrono.start();
        const ErreurApi e = erreurDe(std::move(tache));
        EXPECT_EQ(e.statut, 0);
        return chrono.elapsed();
    }

    essai::ServeurFactice serveur;
    std::unique_ptr<Api> api;
    std::string jeton;
};

TEST_F(ApiTest, CheminEtEntetesDansLOrdre) {
    api->poserJetonMembre("jeton-membre");
    serveur.scripter("GET", "/v1/appareils/configuration", Script::json(200, {{"ok", true}}));
    serveur.scripter("POST", "/v1/essai", Script::json(200, Json::object()));

    EXPECT_EQ(essai::attendre(api->lire("appareils/configuration")), (Json{{"ok", true}}));
    essai::attendre(api->ecrire("/essai", Json{{"texte", "é"}, {"n", 2}}));
    essai::attendre(api->ecrire("/essai"));

    const auto lecture = serveur.requetes("GET", "/v1/appareils/configuration");
    ASSERT_EQ(lecture.size(), 1u);
    const auto& r = lecture[0];
    EXPECT_EQ(r.entete("Accept"), "application/json");
    EXPECT_FALSE(r.aEntete("Content-Type"));
    EXPECT_EQ(r.entete("Authorization"), QByteArray("Bearer ") + jeton.c_str());
    EXPECT_EQ(r.entete("X-Jeton-Membre"), "jeton-membre");
    EXPECT_EQ(r.entete("X-BX-Appli"), "1.0.0");
    EXPECT_LT(indexEntete(r, "Accept"), indexEntete(r, "Authorization"));
    EXPECT_LT(indexEntete(r, "Authorization"), indexEntete(r, "X-Jeton-Membre"));
    EXPECT_LT(indexEntete(r, "X-Jeton-Membre"), indexEntete(r, "X-BX-Appli"));

    const auto ecritures = serveur.requetes("POST", "/v1/essai");
    ASSERT_EQ(ecritures.size(), 2u);
    EXPECT_EQ(ecritures[0].entete("Content-Type"), "application/json");
    EXPECT_LT(indexEntete(ecritures[0], "Accept"), indexEntete(ecritures[0], "Content-Type"));
    EXPECT_LT(indexEntete(ecritures[0], "Content-Type"), indexEntete(ecritures[0], "Authorization"));
    EXPECT_EQ(ecritures[0].json(), (Json{{"texte", "é"}, {"n", 2}}));
    EXPECT_FALSE(ecritures[1].aEntete("Content-Type"));
    EXPECT_TRUE(ecritures[1].corps.isEmpty());

    api->poserJetonAppareil(std::nullopt);
    api->poserJetonMembre(std::nullopt);
    essai::attendre(api->lire("/appareils/configuration"));
    const auto sans = serveur.requetes("GET", "/v1/appareils/configuration").back();
    EXPECT_FALSE(sans.aEntete("Authorization"));
    EXPECT_FALSE(sans.aEntete("X-Jeton-Membre"));
}

TEST_F(ApiTest, ReponsesDuServeur) {
    struct Cas {
        const char* nom;
        Script script;
        std::optional<Json> valeur; // absent: an ErreurApi is expected
        int statut = 0;
        const char* code = "";
        const char* message = "";
        Json details = Json::object();
    };
    const Json detailsServeur{{"champ", "montant"}};
    const std::vector<Cas> cas = {
        {"204", Script::brut(204, "", ""), Json()},
        {"texte", Script::brut(200, "text/plain", "bonjour"), Json()},
        {"json", Script::brut(200, "Application/JSON; charset=utf-8", R"({"a":[1,2.5]})"),
         Json{{"a", {1, 2.5}}}},
        {"json vide", Script::brut(200, "application/json", ""), Json()},
        {"json illisible", Script::brut(200, "application/json", "{\"a\": [1,"), Json()},
        // Nesting deep enough to exhaust the stack reads as an answer that is not JSON.
        {"json trop imbriqué", Script::brut(200, "application/json", QByteArray(20'000, '[') + QByteArray(20'000, ']')),
         Json()},
        {"erreur trop imbriquée", Script::brut(500, "application/json", QByteArray(20'000, '[') + QByteArray(20'000, ']')),
         std::nullopt, 500, "erreur", "Une erreur est survenue."},
        {"422", Script::erreur(422, "montant_invalide", "Montant invalide."), std::nullopt, 422,
         "montant_invalide", "Montant invalide."},
        {"422 détails", Script::json(422, {{"code", "c"}, {"message", "m"}, {"details", detailsServeur}}),
         std::nullopt, 422, "c", "m", detailsServeur},
        {"500 html", Script::brut(500, "text/html", "<html>panne</html>"), std::nullopt, 500, "erreur",
         "Une erreur est survenue."},
        {"404 liste", Script::json(404, Json::array({1})), std::nullopt, 404, "erreur",
         "Une erreur est survenue."},
        {"401", Script::erreur(401, "appareil_inconnu", "Inconnu."), std::nullopt, 401, "appareil_inconnu",
         "Inconnu."},
    };
    std::vector<bool> changements;
    QObject::connect(api.get(), &Api::enLigneChange, [&](bool v) { changements.push_back(v); });
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        serveur.scripter("GET", "/v1/cas", c.script);
        if (c.valeur) {
            EXPECT_EQ(essai::attendre(api->lire("/cas")), *c.valeur);
        } else {
            const ErreurApi e = erreurDe(api->lire("/cas"));
            EXPECT_EQ(e.statut, c.statut);
            EXPECT_EQ(e.code, c.code);
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.details, c.details);
        }
        EXPECT_TRUE(api->enLigne());
    }
    EXPECT_TRUE(changements.empty());
}

TEST_F(ApiTest, SansReponseLeDrapeauEnLigneTombe) {
    std::vector<bool> changements;
    QObject::connect(api.get(), &Api::enLigneChange, [&](bool v) { changements.push_back(v); });
    serveur.arreter(Cote::Serveur);
    for (int i = 0; i < 2; ++i) {
        const ErreurApi e = erreurDe(api->lire("/equipe/membres"));
        EXPECT_EQ(e.texte(), "ErreurApi(0, reseau, " + kReseau + ")");
        EXPECT_TRUE(e.estInjoignable()); // refused: nothing reached the server
        EXPECT_FALSE(api->enLigne());
    }
    EXPECT_EQ(changements, std::vector<bool>{false});

    serveur.demarrer(Cote::Serveur);
    serveur.scripter("GET", "/v1/refus", Script::erreur(403, "interdit", "Interdit."));
    EXPECT_EQ(erreurDe(api->lire("/refus")).statut, 403);
    EXPECT_TRUE(api->enLigne());
    EXPECT_EQ(changements, (std::vector<bool>{false, true}));
}

TEST_F(ApiTest, BaseQuiRefuseLesAppelsSuivantsEchouentDeMemeSansLeClient) {
    ClientCompte client;
    Api base(serveur.url(), &client, serveur.racines());
    base.poserLimites(limitesLarges());
    base.poserJetonAppareil(jeton);
    std::vector<bool> changements;
    QObject::connect(&base, &Api::enLigneChange, [&](bool v) { changements.push_back(v); });
    const std::string reseau = "ErreurApi(0, reseau, " + kReseau + ")";

    serveur.arreter(Cote::Serveur);
    EXPECT_EQ(erreurDe(base.lire("/equipe/membres")).texte(), reseau);
    EXPECT_EQ(client.requetes, 1);

    // The base is known to refuse: every kind of request fails as the client's own attempt did,
    // never inside the call that made it (it counts as under way until then), and without going
    // through the client.
    const std::vector<std::function<QCoro::Task<Json>()>> appels = {
        [&] { return base.lire("/equipe/membres"); },
        [&] { return base.ecrire("/operations", Json{{"operations", Json::array()}}); },
        [&] { return base.envoyerFichier("/import", "fichier", "a;b", "carte.csv"); },
        [&] { return base.envoyerPhoto("/plats/p1/photo", "jpeg", ""); },
    };
    for (const auto& appel : appels) {
        QCoro::Task<Json> tache = appel();
        EXPECT_FALSE(tache.isReady());
        EXPECT_EQ(base.requetesEnCours(), 1);
        EXPECT_EQ(erreurDe(std::move(tache)).texte(), reseau);
        EXPECT_EQ(base.requetesEnCours(), 0);
    }
    QCoro::Task<QByteArray> telechargement = base.telecharger("/export");
    EXPECT_FALSE(telechargement.isReady());
    EXPECT_EQ(erreurDe(std::move(telechargement)).texte(), reseau);
    EXPECT_EQ(client.requetes, 1);
    EXPECT_FALSE(base.enLigne());
    EXPECT_EQ(changements, std::vector<bool>{false});

    // Back on the same port: the next request goes through the client and gets its answer.
    serveur.demarrer(Cote::Serveur);
    serveur.scripter("GET", "/v1/essai", Script::json(200, {{"ok", 1}}));
    EXPECT_EQ(essai::attendre(base.lire("/essai")), (Json{{"ok", 1}}));
    EXPECT_EQ(client.requetes, 2);
    EXPECT_TRUE(base.enLigne());
    EXPECT_EQ(changements, (std::vector<bool>{false, true}));

    // It answered, so the next failure is the client's own again, and the ones after it are not.
    serveur.arreter(Cote::Serveur);
    EXPECT_EQ(erreurDe(base.lire("/essai")).texte(), reseau);
    EXPECT_EQ(client.requetes, 3);
    EXPECT_EQ(erreurDe(base.lire("/essai")).texte(), reseau);
    EXPECT_EQ(client.requetes, 3);
}

// Only a client that connects straight to an address written out can be told "refused" by a plain
// connect: a host name, or a proxy put between after a failure, leaves every attempt to the client.
TEST_F(ApiTest, NomDHoteOuMandataireChaqueEssaiPasseParLeClient) {
    serveur.arreter(Cote::Serveur);
    const std::string port = std::to_string(serveur.port());
    const quint16 portMandataire = essai::portFerme();
    struct Cas {
        const char* nom;
        std::string base;
        std::optional<QNetworkProxy> mandataire;
    };
    const std::vector<Cas> cas = {
        {"nom d’hôte", "https://localhost:" + port, std::nullopt},
        {"mandataire", serveur.url(), QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", portMandataire)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ClientCompte client;
        Api base(c.base, &client, serveur.racines());
        base.poserLimites(limitesLarges());
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(erreurDe(base.lire("/equipe/membres")).texte(), "ErreurApi(0, reseau, " + kReseau + ")");
            EXPECT_EQ(client.requetes, i);
            if (c.mandataire) client.setProxy(*c.mandataire);
        }
    }
}

TEST_F(ApiTest, LimitesDeTeteEtDeCorpsSepareesEtTenues) {
    limitesCourtesApresEchauffement();
    // Each step has its own limit: 500 ms before the head then 500 ms before the body pass, although
    // the whole answer takes longer than one limit.
    serveur.scripter("GET", "/v1/lent",
                     Script::json(200, {{"ok", 1}}).retarderTete(500ms).retarderCorps(500ms));
    EXPECT_EQ(essai::attendre(api->lire("/lent")), (Json{{"ok", 1}}));

    struct Cas {
        const char* nom;
        Script script;
        qint64 auMoins;
        qint64 auPlus;
    };
    const std::vector<Cas> cas = {
        {"tête suspendue", Script::avecPanne(Panne::Suspendre), 800, 1500},
        {"tête trop lente", Script::json(200, Json::object()).retarderTete(2000ms), 800, 1500},
        {"corps trop lent", Script::json(200, Json::object()).retarderCorps(2000ms), 800, 1500},
        {"corps suspendu", Script::avecPanne(Panne::SuspendreDansCorps), 800, 1500},
        {"coupé avant la tête", Script::avecPanne(Panne::CouperAvantTete), 0, 1500},
        {"coupé dans le corps", Script::avecPanne(Panne::CouperDansCorps), 0, 1500},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        serveur.scripter("GET", "/v1/panne", c.script);
        const qint64 duree = dureeEchec(api->lire("/panne"));
        EXPECT_GE(duree, c.auMoins);
        EXPECT_LT(duree, c.auPlus);
        EXPECT_FALSE(api->enLigne());
    }
}

TEST_F(ApiTest, CorpsTropGrosRefuse) {
    Api::Limites l = limitesLarges();
    l.tailleJson = 1000;
    l.tailleFichier = 2000;
    api->poserLimites(l);
    serveur.scripter("GET", "/v1/gros", Script::json(200, Json{{"t", std::string(1500, 'x')}}));
    serveur.scripter("GET", "/v1/fichier", Script::brut(200, "application/pdf", QByteArray(1500, 'p')));
    serveur.scripter("GET", "/v1/fichier-gros", Script::brut(200, "application/pdf", QByteArray(2500, 'p')));

    EXPECT_EQ(erreurDe(api->lire("/gros")).statut, 0);
    EXPECT_EQ(essai::attendre(api->telecharger("/fichier")).size(), 1500);
    EXPECT_EQ(erreurDe(api->telecharger("/fichier-gros")).statut, 0);
}

TEST_F(ApiTest, LeCheminNeChangeJamaisLHote) {
    serveur.scripter("GET", "/v1//127.0.0.2/x", Script::json(200, {{"ici", true}}));
    serveur.scripter("GET", "/v1/@127.0.0.2/x", Script::json(200, {{"ici", true}}));
    EXPECT_EQ(essai::attendre(api->lire("//127.0.0.2/x")), (Json{{"ici", true}}));
    EXPECT_EQ(essai::attendre(api->lire("@127.0.0.2/x")), (Json{{"ici", true}}));
    EXPECT_THROW(essai::attendre(api->lire("/../../admin")), std::invalid_argument);
    // A dot segment that would stay below "/v1" once resolved is refused all the same, plain or
    // encoded: "/commandes/../detail" would ask for "/v1/detail".
    for (const char* chemin : {"/commandes/../detail", "/commandes/./detail", "/commandes/%2E%2E/detail",
                               "/commandes/%2e/detail", "/commandes/.."}) {
        SCOPED_TRACE(chemin);
        EXPECT_THROW(essai::attendre(api->lire(chemin)), std::invalid_argument);
    }
    EXPECT_TRUE(serveur.requetes("GET", "/v1/detail").empty());
    EXPECT_TRUE(api->enLigne());
    api.reset(); // before the client it was given
}

TEST_F(ApiTest, BoitierJoignableEtBoitierQuiRepondUneErreur) {
    // Offline first, so that the box's answers show how they move the flag.
    serveur.arreter(Cote::Serveur);
    EXPECT_EQ(erreurDe(api->lire("/equipe/membres")).statut, 0);
    ASSERT_FALSE(api->enLigne());

    api->poserBoitier(serveur.boitier());
    serveur.scripter("GET", "/v1/refus", Script::erreur(401, "jeton", "Refusé par le boîtier."),
                     Cote::Relais);
    const ErreurApi e = erreurDe(api->lire("/refus"));
    EXPECT_EQ(e.statut, 401);
    EXPECT_EQ(e.message, "Refusé par le boîtier.");
    EXPECT_FALSE(api->enLigne()); // an error from the box is believed and leaves the flag alone

    EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
    EXPECT_EQ(serveur.requetes("GET", "/v1/equipe/membres", Cote::Relais).size(), 1u);
    EXPECT_TRUE(api->enLigne());
    EXPECT_TRUE(serveur.requetes("GET", "/v1/refus", Cote::Serveur).empty());
}

TEST_F(ApiTest, BoitierSansReponseLeServeurPrendLeRelais) {
    // A listener that accepts connections and never starts TLS: only the connection limit ends it.
    QTcpServer muet;
    ASSERT_TRUE(muet.listen(QHostAddress::LocalHost));
    const Boitier boitierMuet{"https://127.0.0.1:" + std::to_string(muet.serverPort()),
                              serveur.boitier().empreinte};
    Boitier autreEmpreinte = serveur.boitier();
    autreEmpreinte.empreinte = empreinteCertificat(essai::certificats().serveur.certificat.toDer());
    Boitier minuscules = serveur.boitier();
    minuscules.empreinte = QByteArray::fromStdString(minuscules.empreinte).toLower().toStdString();

    struct Cas {
        const char* nom;
        Boitier boitier;
        std::function<void()> preparer;
        qint64 auMoins;
        qint64 auPlus;
    };
    const std::vector<Cas> cas = {
        {"arrêté", serveur.boitier(), [&] { serveur.arreter(Cote::Relais); }, 0, 800},
        {"suspendu", serveur.boitier(),
         [&] {
             // The box's connection is opened first: only its answer hangs.
             api->poserLimites(limitesLarges());
             api->poserBoitier(serveur.boitier());
             essai::attendre(api->lire("/equipe/membres"));
             api->poserLimites(limitesCourtes());
             serveur.scripter("GET", "/v1/equipe/membres", Script::avecPanne(Panne::Suspendre), Cote::Relais);
         },
         800, 1500},
        // Ended by the connection limit (300 ms), before the limit of the head (800 ms).
        {"connexion sans fin", boitierMuet, [] {}, 300, 800},
        {"autre empreinte", autreEmpreinte, [] {}, 0, 800},
        {"empreinte en minuscules", minuscules, [] {}, 0, 800},
    };
    limitesCourtesApresEchauffement();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        serveur.demarrer(Cote::Relais);
        serveur.effacerScripts();
        serveur.oublierRequetes();
        c.preparer();
        api->poserBoitier(c.boitier);
        QElapsedTimer chrono;
        chrono.start();
        EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
        EXPECT_GE(chrono.elapsed(), c.auMoins);
        EXPECT_LT(chrono.elapsed(), c.auPlus);
        EXPECT_EQ(serveur.requetes("GET", "/v1/equipe/membres", Cote::Serveur).size(), 1u);
        EXPECT_TRUE(api->enLigne());
    }
}

TEST_F(ApiTest, BoitierEtServeurMuetsStatutZero) {
    api->poserBoitier(serveur.boitier());
    serveur.arreter(Cote::Relais);
    serveur.arreter(Cote::Serveur);
    const ErreurApi e = erreurDe(api->lire("/equipe/membres"));
    EXPECT_EQ(e.statut, 0);
    EXPECT_EQ(e.code, "reseau");
    EXPECT_FALSE(api->enLigne());
}

TEST_F(ApiTest, PoserLeMemeBoitierGardeSonClient) {
    // A call under way on the relay box survives setting the same box again, and is cut (so it
    // falls through to the server) when the box changes.
    serveur.scripter("GET", "/v1/equipe/membres", Script().retarderTete(200ms), Cote::Relais);
    api->poserBoitier(serveur.boitier());
    auto enCours = api->lire("/equipe/membres");
    QTimer::singleShot(50ms, [&] { api->poserBoitier(serveur.boitier()); });
    essai::attendre(std::move(enCours));
    EXPECT_TRUE(serveur.requetes("GET", "/v1/equipe/membres", Cote::Serveur).empty());

    auto coupe = api->lire("/equipe/membres");
    QTimer::singleShot(50ms, [&] { api->poserBoitier(Boitier{serveur.url(Cote::Relais), "AA:BB"}); });
    essai::attendre(std::move(coupe));
    EXPECT_EQ(serveur.requetes("GET", "/v1/equipe/membres", Cote::Serveur).size(), 1u);
}

TEST_F(ApiTest, BoitierHorsHttpsIgnore) {
    api->poserBoitier(Boitier{"http://127.0.0.1:" + std::to_string(serveur.port(Cote::Relais)), "AA"});
    EXPECT_FALSE(api->boitier().has_value());
    EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
    EXPECT_TRUE(serveur.requetes("GET", "/v1/equipe/membres", Cote::Relais).empty());
    EXPECT_EQ(api->tempsReel().scheme(), "wss");
    EXPECT_EQ(api->tempsReel().port(), serveur.port());
}

TEST_F(ApiTest, EmpreinteEtCertificatDuBoitier) {
    const QSslCertificate relais = essai::certificats().relais.certificat;
    const std::string empreinte = empreinteCertificat(relais.toDer());
    EXPECT_EQ(empreinte.size(), 95u);
    EXPECT_EQ(empreinte, relais.digest(QCryptographicHash::Sha256).toHex(':').toUpper().toStdString());

    EXPECT_FALSE(api->certificatDuBoitier(relais));
    api->poserBoitier(serveur.boitier());
    EXPECT_TRUE(api->certificatDuBoitier(relais));
    EXPECT_FALSE(api->certificatDuBoitier(essai::certificats().serveur.certificat));
    EXPECT_FALSE(api->certificatDuBoitier(QSslCertificate()));
}

// The relay box is trusted by the fingerprint of its certificate alone. A box whose certificate is
// signed by an authority this machine trusts (here the test authority, made a system root for the
// test) is refused when its fingerprint is another, before a byte of the request leaves: the call
// goes to the server. The fingerprint decides, not the signature.
TEST_F(ApiTest, LeBoitierNEstCruQueSurSonEmpreinte) {
    struct RacineSysteme {
        QSslConfiguration avant = QSslConfiguration::defaultConfiguration();
        RacineSysteme(const QList<QSslCertificate>& racines) {
            QSslConfiguration c = avant;
            c.addCaCertificates(racines);
            QSslConfiguration::setDefaultConfiguration(c);
        }
        ~RacineSysteme() { QSslConfiguration::setDefaultConfiguration(avant); }
    } racine(serveur.racines());

    // A host of the venue network with a certificate of a trusted authority, for 127.0.0.1.
    essai::ServeurFactice signe;
    const std::string empreinteSignee = empreinteCertificat(essai::certificats().serveur.certificat.toDer());
    serveur.scripter("GET", "/v1/qui", Script::json(200, {{"qui", "serveur"}}));
    serveur.scripter("GET", "/v1/qui", Script::json(200, {{"qui", "boitier"}}), Cote::Relais);
    signe.scripter("GET", "/v1/qui", Script::json(200, {{"qui", "hote signé"}}));

    struct Cas {
        const char* nom;
        Boitier boitier;
        const char* repond;
    };
    const std::vector<Cas> cas = {
        {"signé, empreinte du boîtier", Boitier{signe.url(), serveur.boitier().empreinte}, "serveur"},
        {"signé, empreinte inconnue", Boitier{signe.url(), std::string(95, 'A')}, "serveur"},
        {"signé, sa propre empreinte", Boitier{signe.url(), empreinteSignee}, "hote signé"},
        {"auto-signé, son empreinte", serveur.boitier(), "boitier"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        signe.oublierRequetes();
        api->poserBoitier(c.boitier);
        // Twice: the second call checks the certificate again on a fresh client connection.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(essai::attendre(api->lire("/qui")), (Json{{"qui", c.repond}}));
            api->poserBoitier(std::nullopt);
            api->poserBoitier(c.boitier);
        }
        if (std::string(c.repond) == "serveur") {
            EXPECT_TRUE(signe.requetes().empty());
        }
    }
}

TEST(ApiTempsReel, Adresses) {
    struct Cas {
        std::string base;
        std::optional<Boitier> boitier;
        const char* attendu;
    };
    const std::vector<Cas> cas = {
        {"https://api.brasto.bj", std::nullopt, "wss://api.brasto.bj/v1/temps-reel/equipe"},
        {"https://h.bj:8443/racine?site=2", std::nullopt, "wss://h.bj:8443/v1/temps-reel/equipe?site=2"},
        {"http://127.0.0.1:8080", std::nullopt, "ws://127.0.0.1:8080/v1/temps-reel/equipe"},
        {"https://api.brasto.bj", Boitier{"https://192.168.1.5:9443", "AA"},
         "wss://192.168.1.5:9443/v1/temps-reel/equipe"},
    };
    for (const Cas& c : cas) {
        Api api(c.base);
        api.poserBoitier(c.boitier);
        EXPECT_EQ(api.tempsReel().toString().toStdString(), c.attendu);
    }
    EXPECT_EQ(Api().urlBase(), urlServeurParDefaut());
}

TEST_F(ApiTest, CanalTempsReelDuServeurFactice) {
    api->poserJetonMembre(std::nullopt);
    QWebSocket canal;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(serveur.racines());
    canal.setSslConfiguration(tls);
    QStringList recus;
    QObject::connect(&canal, &QWebSocket::textMessageReceived, [&](const QString& m) { recus << m; });
    QNetworkRequest requete(api->tempsReel());
    requete.setRawHeader("Authorization", QByteArray("Bearer ") + jeton.c_str());
    canal.open(requete);
    ASSERT_TRUE(essai::attendreQue([&] { return recus.size() == 1; }));
    EXPECT_EQ(Json::parse(recus[0].toStdString()), (Json{{"evenement", "connecte"}}));
    EXPECT_EQ(serveur.clientsTempsReel(), 1);

    serveur.pousser({{"evenement", "commande"}});
    ASSERT_TRUE(essai::attendreQue([&] { return recus.size() == 2; }));
    EXPECT_EQ(Json::parse(recus[1].toStdString()), (Json{{"evenement", "commande"}}));

    serveur.arreter(Cote::Serveur);
    EXPECT_TRUE(essai::attendreQue([&] { return canal.state() == QAbstractSocket::UnconnectedState; }));

    // Without a known device token the opening is refused.
    serveur.demarrer(Cote::Serveur);
    QWebSocket intrus;
    intrus.setSslConfiguration(tls);
    bool ferme = false;
    QObject::connect(&intrus, &QWebSocket::disconnected, [&] { ferme = true; });
    QObject::connect(&intrus, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                     [&] { ferme = true; });
    intrus.open(QNetworkRequest(api->tempsReel()));
    EXPECT_TRUE(essai::attendreQue([&] { return ferme; }));
    EXPECT_EQ(serveur.clientsTempsReel(), 0);
}

// The server may go while a realtime client is connected, with no event loop turn after it: nothing
// of that connection is left behind (the sanitizer build checks leaks at exit).
TEST(ServeurFacticeTempsReel, SArreteAvecUnClientConnecte) {
    auto serveur = std::make_unique<essai::ServeurFactice>();
    const std::string jeton = serveur->ajouterAppareil("app-1", "caisse", "");
    Api api(serveur->url(), nullptr, serveur->racines());
    QWebSocket canal;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(serveur->racines());
    canal.setSslConfiguration(tls);
    QNetworkRequest requete(api.tempsReel());
    requete.setRawHeader("Authorization", QByteArray("Bearer ") + jeton.c_str());
    canal.open(requete);
    ASSERT_TRUE(essai::attendreQue([&] { return serveur->clientsTempsReel() == 1; }));
    serveur.reset();
}

TEST_F(ApiTest, EnvoiDeFichierEtDePhoto) {
    api->poserBoitier(serveur.boitier());
    serveur.scripter("POST", "/v1/plats/p1/photo", Script::json(201, {{"url", "https://cdn/p1.jpg"}}));
    const Json photo =
        essai::attendre(api->envoyerPhoto("plats/p1/photo", QByteArray("\xff\xd8jpeg", 6), ""));
    EXPECT_EQ(photo["url"], "https://cdn/p1.jpg");
    const auto envois = serveur.requetes("POST", "/v1/plats/p1/photo");
    ASSERT_EQ(envois.size(), 1u);
    const auto& r = envois[0];
    EXPECT_TRUE(r.entete("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(r.entete("Accept"), "application/json");
    EXPECT_EQ(r.entete("X-BX-Appli"), "1.0.0");
    EXPECT_TRUE(r.corps.contains("Content-Disposition: form-data; name=\"photo\"; filename=\"photo.jpg\""));
    EXPECT_TRUE(r.corps.contains(QByteArray("\xff\xd8jpeg", 6)));
    EXPECT_TRUE(serveur.requetes("POST", "/v1/plats/p1/photo", Cote::Relais).empty());

    // A quote or a line break in the file name cannot forge headers of the part.
    serveur.scripter("POST", "/v1/import", Script::json(200, {{"lignes", 3}}));
    EXPECT_EQ(
        essai::attendre(api->envoyerFichier("/import", "fichier", "a;b", "carte\"\r\nX: y.csv"))["lignes"],
        3);
    EXPECT_TRUE(serveur.requetes("POST", "/v1/import")
                    .back()
                    .corps.contains("name=\"fichier\"; filename=\"carte%22%0D%0AX: y.csv\""));

    struct Cas {
        const char* nom;
        Script script;
        bool photo;
        int statut;
        const char* code;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {"photo sans url", Script::json(200, {{"id", 1}}), true, 200, "erreur",
         "La photo n’a pas pu être envoyée."},
        {"photo 413 html", Script::brut(413, "text/html", "<h1>trop</h1>"), true, 413, "erreur",
         "La photo n’a pas pu être envoyée."},
        {"fichier liste", Script::json(200, Json::array()), false, 200, "erreur",
         "Le fichier n’a pas pu être envoyé."},
        {"fichier 422",
         Script::json(422, {{"code", "format"}, {"message", "Format inconnu."}, {"details", {{"a", 1}}}}),
         false, 422, "format", "Format inconnu."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        serveur.scripter("POST", "/v1/envoi", c.script);
        const ErreurApi e = c.photo ? erreurDe(api->envoyerPhoto("/envoi", "x", "a.png"))
                                    : erreurDe(api->envoyerFichier("/envoi", "fichier", "x", "a.csv"));
        EXPECT_EQ(e.statut, c.statut);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.message, c.message);
        EXPECT_TRUE(e.details.empty());
    }
    serveur.scripter("POST", "/v1/envoi", Script::brut(500, "text/html", "<p>non</p>"));
    EXPECT_EQ(erreurDe(api->envoyerFichier("/envoi", "f", "x", "a", std::nullopt, "Échec maison.")).message,
              "Échec maison.");

    // The caller's own limit replaces both upload limits.
    serveur.scripter("POST", "/v1/envoi", Script::json(200, {{"ok", 1}}).retarderTete(600ms));
    EXPECT_EQ(erreurDe(api->envoyerFichier("/envoi", "f", "x", "a", 300ms)).statut, 0);
    EXPECT_EQ(essai::attendre(api->envoyerFichier("/envoi", "f", "x", "a", 3000ms))["ok"], 1);
    EXPECT_TRUE(api->enLigne());
    api.reset(); // before the client it was given
}

TEST_F(ApiTest, Telechargement) {
    api->poserBoitier(serveur.boitier());
    const QByteArray pdf("%PDF-1.4\x00\x01\xff", 11);
    serveur.scripter("GET", "/v1/factures/f1.pdf", Script::brut(200, "application/pdf", pdf));
    EXPECT_EQ(essai::attendre(api->telecharger("factures/f1.pdf")), pdf);
    const auto r = serveur.requetes("GET", "/v1/factures/f1.pdf");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].entete("Accept"), "*/*");
    EXPECT_TRUE(serveur.requetes("GET", "/v1/factures/f1.pdf", Cote::Relais).empty());

    struct Cas {
        Script script;
        int statut;
        const char* code;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {Script::brut(404, "text/plain", R"({"code":"absente","message":"Facture absente."})"), 404,
         "absente", "Facture absente."},
        {Script::brut(500, "text/html", "<p>non</p>"), 500, "erreur", "Le fichier n’a pas pu être préparé."},
    };
    for (const Cas& c : cas) {
        serveur.scripter("GET", "/v1/export", c.script);
        const ErreurApi e = erreurDe(api->telecharger("/export"));
        EXPECT_EQ(e.statut, c.statut);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.message, c.message);
    }

    serveur.arreter(Cote::Serveur);
    EXPECT_EQ(erreurDe(api->telecharger("/export")).message, kReseau);
    EXPECT_TRUE(api->enLigne()); // downloads leave the flag alone
}

TEST_F(ApiTest, ApiDetruitePendantUnAppel) {
    serveur.scripter("GET", "/v1/long", Script::avecPanne(Panne::Suspendre));
    auto appel = api->lire("/long");
    QTimer::singleShot(50ms, [&] { api.reset(); });
    EXPECT_EQ(erreurDe(std::move(appel)).statut, 0);
}

} // namespace

// A device whose clock is wrong refuses the server's sound certificate for its dates: not valid yet
// (the clock is behind), expired (ahead), or expired with the authority that signed it (a month
// ahead: the TLS library then finds no authority at all). The call fails with the date to fix, not as a network
// down: the device stays online, and nothing of the request reached the server, as the one who
// sends an operation with a code must know. The first answer once the date is right clears it.
TEST_F(ApiTest, CertificatRefusePourSesDatesLaDateEstFausse) {
    const std::string kHorloge =
        "La date ou l’heure de cet appareil est fausse : corrigez-la pour que les commandes partent.";
    const essai::Certificats& c = essai::certificats();
    const std::pair<const char*, essai::CertificatServeur> cas[] = {
        {"pas encore valable", c.serveurDeDemain},
        {"échu", c.serveurEchu},
        {"échu, son autorité aussi", c.serveurDeLAutoriteEchue}};
    std::vector<bool> changements;
    QObject::connect(api.get(), &Api::horlogeFausseChange, [&](bool v) { changements.push_back(v); });
    for (const auto& [nom, certificat] : cas) {
        SCOPED_TRACE(nom);
        serveur.presenterCertificat(Cote::Serveur, certificat);
        serveur.oublierRequetes();
        const ErreurApi e = erreurDe(api->lire("/equipe/membres"));
        EXPECT_EQ(e.texte(), "ErreurApi(0, horloge, " + kHorloge + ")");
        EXPECT_TRUE(e.estInjoignable());
        EXPECT_TRUE(api->enLigne());
        EXPECT_TRUE(api->horlogeFausse());
        EXPECT_EQ(erreurDe(api->envoyerPhoto("/photos", QByteArray("jpeg"), "p.jpg")).code, "horloge");
        EXPECT_EQ(erreurDe(api->telecharger("/exports/x.csv")).code, "horloge");
        EXPECT_TRUE(serveur.requetes().empty());

        serveur.presenterCertificat(Cote::Serveur, c.serveur);
        EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
        EXPECT_FALSE(api->horlogeFausse());
    }
    EXPECT_EQ(changements, (std::vector<bool>{true, false, true, false, true, false}));

    // A network down says nothing of the clock, which is still wrong: the flag stays, through the
    // HTTP client's refusal and through the requests that follow, refused at once without it; and
    // each call says the date, as the banner does (nothing left: the connection was refused).
    serveur.presenterCertificat(Cote::Serveur, c.serveurDeLAutoriteEchue);
    EXPECT_EQ(erreurDe(api->lire("/equipe/membres")).code, "horloge");
    serveur.arreter(Cote::Serveur);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ErreurApi coupe = erreurDe(api->lire("/equipe/membres"));
        EXPECT_EQ(coupe.code, "horloge");
        EXPECT_TRUE(coupe.estInjoignable());
        EXPECT_TRUE(api->horlogeFausse());
    }
    EXPECT_FALSE(api->enLigne());
    EXPECT_EQ(changements.size(), 7u);
}

// A chain refused for more than its dates fails as the network does, whatever the dates: expired
// and signed by an authority the device does not trust (itself within its dates), or expired and
// made for another host. It does not tell that the clock is wrong, nor that it is right again.
TEST_F(ApiTest, UnCertificatRefusePourAutreChoseQueSesDatesNeDitRienDeLHorloge) {
    const essai::Certificats& c = essai::certificats();
    const std::pair<const char*, essai::CertificatServeur> cas[] = {
        {"autorité inconnue", c.echuDUneAutoriteInconnue}, {"autre hôte", c.echuPourUnAutreHote}};
    for (const auto& [nom, certificat] : cas) {
        SCOPED_TRACE(nom);
        serveur.presenterCertificat(Cote::Serveur, certificat);
        EXPECT_EQ(erreurDe(api->lire("/equipe/membres")).code, "reseau");
        EXPECT_FALSE(api->horlogeFausse());
        EXPECT_FALSE(api->enLigne());
    }
    // Once the clock is known wrong, such a refusal leaves the flag, and the call says the date
    // as the banner does.
    serveur.presenterCertificat(Cote::Serveur, c.serveurEchu);
    EXPECT_EQ(erreurDe(api->lire("/equipe/membres")).code, "horloge");
    for (const auto& [nom, certificat] : cas) {
        SCOPED_TRACE(nom);
        serveur.presenterCertificat(Cote::Serveur, certificat);
        EXPECT_EQ(erreurDe(api->lire("/equipe/membres")).code, "horloge");
        EXPECT_TRUE(api->horlogeFausse());
    }
}

// The clock a day behind, then set right, while the venue works through its relay box: the server
// never answers, yet the flag goes at the next request to the box. While the clock stays wrong it
// holds, whatever the box answers.
TEST_F(ApiTest, LaDateCorrigeeLeDrapeauTombeAussiParLeBoitier) {
    const auto maintenant = std::chrono::system_clock::now(); // the TLS library's time
    essai::HorlogeA horloge(maintenant);                      // the device's, as the application reads it
    api->poserBoitier(serveur.boitier());
    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveurDeDemain);
    std::vector<bool> changements;
    const QObject ecoute; // the connection ends with the vector it fills
    QObject::connect(api.get(), &Api::horlogeFausseChange, &ecoute, [&](bool v) { changements.push_back(v); });
    // The box out of reach for one request: the server refuses its certificate for its dates.
    serveur.arreter(Cote::Relais);
    EXPECT_EQ(erreurDe(api->lire("/equipe/membres")).code, "horloge");
    serveur.demarrer(Cote::Relais);
    EXPECT_TRUE(api->horlogeFausse());

    EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
    EXPECT_TRUE(api->horlogeFausse());
    api->revoirHorloge();
    EXPECT_TRUE(api->horlogeFausse());

    // Set right: the server's certificate is valid from tomorrow on.
    horloge.regler(maintenant + std::chrono::hours(48));
    EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
    EXPECT_FALSE(api->horlogeFausse());
    EXPECT_EQ(changements, (std::vector<bool>{true, false}));
    EXPECT_TRUE(serveur.requetes("GET", "/v1/equipe/membres", Cote::Serveur).empty());
}

// The relay box is trusted by its fingerprint, whatever its certificate's dates: with the clock
// wrong it still takes the calls. When it does not answer, the server's refusal tells the date; the
// box may have taken the request meanwhile, so it does not count as unsent.
TEST_F(ApiTest, AvecLeBoitierLaDateNeCompteQuePourLeServeur) {
    serveur.presenterCertificat(Cote::Relais, essai::certificats().relaisDeDemain);
    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveurDeDemain);
    api->poserBoitier(serveur.boitier());
    EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
    EXPECT_EQ(serveur.requetes("GET", "/v1/equipe/membres", Cote::Relais).size(), 1u);
    EXPECT_FALSE(api->horlogeFausse());

    serveur.arreter(Cote::Relais);
    const ErreurApi e = erreurDe(api->lire("/equipe/membres"));
    EXPECT_EQ(e.code, "horloge");
    EXPECT_FALSE(e.estInjoignable());
    EXPECT_TRUE(api->enLigne());
    EXPECT_TRUE(api->horlogeFausse());
}

// Tokens only: a cookie that an answer sets never comes back with a later request, whichever client
// carries it: the Api's own from the start, or its own that replaces a given client (which, like
// the owner's, keeps no cookie) after the server's chain was refused.
TEST_F(ApiTest, UnCookieDUneReponseNEstJamaisRenvoye) {
    // The owner's client: its jar keeps nothing, so any cookie sent comes from another client.
    class SansCookies : public QNetworkCookieJar {
    public:
        QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
        bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    };
    QNetworkAccessManager donne;
    donne.setCookieJar(new SansCookies);
    const std::pair<const char*, QNetworkAccessManager*> cas[] = {{"client de l’Api", nullptr},
                                                                  {"client donné, remplacé", &donne}};
    serveur.scripter("GET", "/v1/moi",
                     Script::json(200, Json::object()).avecEntete("Set-Cookie", "bx_pro=abc; Path=/"));
    for (const auto& [nom, client] : cas) {
        SCOPED_TRACE(nom);
        api = std::make_unique<Api>(serveur.url(), client, serveur.racines());
        api->poserLimites(limitesLarges());
        if (client) {
            serveur.presenterCertificat(Cote::Serveur, essai::certificats().echuDUneAutoriteInconnue);
            EXPECT_EQ(erreurDe(api->lire("/moi")).code, "reseau");
            serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveur);
        }
        serveur.oublierRequetes();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(essai::attendre(api->lire("/moi")).is_object());
        ASSERT_EQ(serveur.requetes().size(), 3u);
        for (const essai::RequeteHttp& r : serveur.requetes())
            EXPECT_FALSE(r.aEntete("Cookie")) << r.entete("Cookie").toStdString();
    }
    api.reset(); // before the client it was given
}

// An HTTP client keeps the TLS that the first connection to a host set up for every later one to
// that host, whatever a later request asks: when that TLS refuses the server's chain, only TLS set
// up afresh gets through. So a refusal that says nothing of the dates drops the given client too.
// Here the given client first reached the server trusting the system's authorities alone.
TEST_F(ApiTest, ApresUnRefusDeLaChaineQuelQuIlSoitLEssaiSuivantReprendLeTlsAZero) {
    QNetworkAccessManager donne;
    QNetworkReply* premiere =
        donne.get(QNetworkRequest(QUrl(QString::fromStdString(serveur.url() + "/v1/moi"))));
    ASSERT_TRUE(essai::attendreQue([premiere] { return premiere->isFinished(); }));
    EXPECT_EQ(premiere->error(), QNetworkReply::SslHandshakeFailedError);
    delete premiere;

    api = std::make_unique<Api>(serveur.url(), &donne, serveur.racines());
    api->poserLimites(limitesLarges());
    api->poserJetonAppareil(jeton);
    // The request trusts the test authority, the client's TLS for this host does not.
    EXPECT_EQ(erreurDe(api->lire("/equipe/membres")).code, "reseau");
    EXPECT_FALSE(api->horlogeFausse());
    EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
    EXPECT_TRUE(api->enLigne());
    api.reset(); // before the client it was given
}
