// The owner space's session: sign-in, loading the account and venues, shared and personal devices.
#include "etat_essai.h"

#include "etat/patron.h"
#include "noyau/textes.h"
#include "serveur/certificats.h"

#include <QNetworkReply>

using essai::attendre;
using essai::attendreQue;
using essai::Cote;
using essai::EtatEssai;
using essai::Script;

namespace {

class Patron : public EtatEssai {
protected:
    Patron() {
        serveur.scripter(
            "POST", "/v1/connexion",
            Script::json(200, Json{{"ok", true}}).avecEntete("Set-Cookie", "bx_pro=abc; Path=/; HttpOnly"));
        serveur.scripter("GET", "/v1/moi", Script::json(200, compte));
        serveur.scripter("GET", "/v1/patron/etablissements", Script::json(200, etablissements));
        serveur.scripter("POST", "/v1/deconnexion", Script::brut(204, "", ""));
    }
    PatronNotifier& patron() { return conteneur->notifier(patronProvider); }
    const EtatPatron& etat() { return conteneur->lire(patronProvider); }
    std::optional<std::string> connecter() { return attendre(patron().connecter("+22990000000", "secret")); }
    // The token of the latest such request; empty when none came (a failure, not a crash).
    std::string bearerDe(const std::string& chemin) {
        const auto requetes = serveur.requetes("GET", chemin);
        return requetes.empty() ? std::string() : requetes.back().entete("Authorization").toStdString();
    }

    const Json compte{{"nom_complet", "Adjo Mensah"}, {"telephone", "+22990000000"}};
    const Json etablissements = Json::array(
        {Json{{"id", "e-1"}, {"nom", "Chez Adjo"}},
         Json{{"id", "e-2"}, {"nom", "La Boutique"}, {"mon_role", "gerant"}, {"type_commerce", "boutique"}}});
};

TEST_F(Patron, LeJetonEstPrisDuCookieDeLaReponse) {
    struct Cas {
        const char* entete;
        std::optional<std::string> texte;
    };
    const Cas cas[] = {
        {"bx_pro=abc; Path=/; HttpOnly", std::nullopt},
        {"suivi=1; Path=/, bx_pro=abc; Secure", std::nullopt},
        {"autre=abc; Path=/", "Connexion refusée."},
    };
    demarrer(); // not paired: a personal device
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.entete);
        serveur.scripter("POST", "/v1/connexion",
                         Script::json(200, Json::object()).avecEntete("Set-Cookie", c.entete));
        EXPECT_EQ(connecter(), c.texte);
        if (c.texte) {
            EXPECT_TRUE(std::holds_alternative<PatronFerme>(etat()));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<PatronOuvert>(etat()));
        EXPECT_EQ(bearerDe("/v1/moi"), "Bearer abc");
        EXPECT_EQ(coffre->valeurs.at("session_patron"), "abc");
        attendre(patron().deconnecter());
        EXPECT_TRUE(std::holds_alternative<PatronAConnecter>(etat()));
        EXPECT_FALSE(coffre->valeurs.count("session_patron"));
        conteneur = std::make_unique<moteur::Conteneur>();
        demarrer();
    }
    const auto envoi = serveur.requetes("POST", "/v1/connexion").front();
    EXPECT_EQ(envoi.json(), (Json{{"telephone", "+22990000000"}, {"mot_de_passe", "secret"}}));
    EXPECT_EQ(envoi.entete("X-BX-Appli"), "1.0.0");
    EXPECT_EQ(envoi.entete("Accept"), "application/json");
    EXPECT_FALSE(envoi.aEntete("Authorization"));
}

// A redirect of the sign-in is followed on the server's own origin only: another host (even one the
// certificate covers) never receives the number and password.
TEST_F(Patron, LaConnexionNeSuitUneRedirectionQueVersLeMemeServeur) {
    const std::string port = std::to_string(serveur.port());
    const Json accepte{{"ok", true}};
    serveur.scripter("POST", "/v1/ailleurs",
                     Script::json(200, accepte).avecEntete("Set-Cookie", "bx_pro=vole; Path=/"));
    serveur.scripter("POST", "/v1/connexion-bis",
                     Script::json(200, accepte).avecEntete("Set-Cookie", "bx_pro=abc; Path=/"));
    demarrer();
    serveur.scripter("POST", "/v1/connexion",
                     Script::brut(307, "text/plain", "")
                         .avecEntete("Location", QByteArray::fromStdString("https://localhost:" + port + "/v1/ailleurs")));
    EXPECT_EQ(connecter(), "Connexion refusée.");
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(etat()));
    EXPECT_TRUE(serveur.requetes("POST", "/v1/ailleurs").empty());

    serveur.scripter("POST", "/v1/connexion",
                     Script::brut(307, "text/plain", "")
                         .avecEntete("Location", QByteArray::fromStdString("https://127.0.0.1:" + port + "/v1/connexion-bis")));
    EXPECT_EQ(connecter(), std::nullopt);
    ASSERT_EQ(serveur.requetes("POST", "/v1/connexion-bis").size(), 1u);
    EXPECT_EQ(serveur.requetes("POST", "/v1/connexion-bis").front().json()["mot_de_passe"], "secret");
    EXPECT_EQ(bearerDe("/v1/moi"), "Bearer abc");
}

// The session comes as a cookie but travels only as the bearer token: the owner's client keeps no
// cookie, and once signed out no request carries anything of the session.
TEST_F(Patron, AucunCookieNEstGardeEtLaSortieNeLaisseRienDeLaSession) {
    demarrer();
    ASSERT_EQ(connecter(), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<PatronOuvert>(etat()));
    attendre(patron().recharger());
    attendre(patron().deconnecter());
    ASSERT_TRUE(std::holds_alternative<PatronAConnecter>(etat()));

    // Later requests of the owner space: a read through its client, and a new sign-in.
    Api& apiPatron = *conteneur->lire(apiPatronProvider);
    EXPECT_TRUE(attendre(apiPatron.lire("/moi")).is_object());
    serveur.scripter("POST", "/v1/connexion", Script::erreur(401, "identifiants", "Non."));
    EXPECT_EQ(connecter(), "Non.");

    bool sortie = false;
    for (const essai::RequeteHttp& r : serveur.requetes()) {
        SCOPED_TRACE(r.methode + " " + r.chemin);
        EXPECT_FALSE(r.aEntete("Cookie"));
        const bool avecSession = r.entete("Authorization") == "Bearer abc";
        EXPECT_EQ(avecSession, !sortie && r.chemin != "/v1/connexion");
        if (r.chemin == "/v1/deconnexion") sortie = true;
    }
    EXPECT_TRUE(sortie);
}

TEST_F(Patron, RefusEtPanneDeLaConnexion) {
    demarrer();
    serveur.scripter("POST", "/v1/connexion",
                     Script::erreur(401, "identifiants", "Numéro ou mot de passe incorrect."));
    EXPECT_EQ(connecter(), "Numéro ou mot de passe incorrect.");
    serveur.scripter("POST", "/v1/connexion",
                     Script::json(201, Json::object()).avecEntete("Set-Cookie", "bx_pro=abc"));
    EXPECT_EQ(connecter(), "Connexion refusée.");
    serveur.scripter("POST", "/v1/connexion", Script::brut(500, "text/html", "<html>"));
    EXPECT_EQ(connecter(), "Connexion refusée.");
    serveur.arreter(Cote::Serveur);
    EXPECT_EQ(connecter(), "Connexion impossible. Vérifiez votre réseau et réessayez.");
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(etat()));
    EXPECT_TRUE(coffre->valeurs.empty());
}

// A device whose clock is wrong (a new or reset one on a factory date, say) refuses the server's sound
// certificate for its dates: the owner's sign-in says that the date is wrong, as the staff's does,
// not that the network is down. Once the date is right (the certificate then accepted), the next
// sign-in of the same owner space opens it, with no restart: also when its client's TLS for the
// server was set up while the venue's authority looked expired, and so trusts it no more (staged
// here by a first connection that trusted none of the test's authorities).
TEST_F(Patron, DateFausseALaConnexionPuisConnexionUneFoisLaDateJuste) {
    struct Cas {
        const char* nom;
        essai::CertificatServeur certificat;
        bool tlsDejaEnPlace;
    };
    const essai::Certificats& c = essai::certificats();
    const Cas cas[] = {{"pas encore valable", c.serveurDeDemain, false},
                       {"échu", c.serveurEchu, false},
                       {"échu, son autorité aussi", c.serveurDeLAutoriteEchue, false},
                       {"échu, son autorité aussi, TLS déjà en place", c.serveurDeLAutoriteEchue, true}};
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        conteneur = std::make_unique<moteur::Conteneur>();
        serveur.presenterCertificat(Cote::Serveur, c.serveur);
        demarrer();
        if (k.tlsDejaEnPlace) {
            QNetworkAccessManager& client = *conteneur->lire(clientPatronProvider);
            QNetworkReply* premiere =
                client.get(QNetworkRequest(QUrl(QString::fromStdString(serveur.url() + "/v1/moi"))));
            ASSERT_TRUE(attendreQue([premiere] { return premiere->isFinished(); }));
            ASSERT_EQ(premiere->error(), QNetworkReply::SslHandshakeFailedError);
            delete premiere;
        }
        serveur.presenterCertificat(Cote::Serveur, k.certificat);
        serveur.oublierRequetes();
        EXPECT_EQ(connecter(), textes::horlogeFausseConnexion);
        EXPECT_TRUE(std::holds_alternative<PatronFerme>(etat()));
        EXPECT_TRUE(serveur.requetes().empty());

        serveur.presenterCertificat(Cote::Serveur, c.serveur);
        EXPECT_EQ(connecter(), std::nullopt);
        EXPECT_TRUE(std::holds_alternative<PatronOuvert>(etat()));
        EXPECT_EQ(serveur.requetes("POST", "/v1/connexion").size(), 1u);
        attendre(patron().deconnecter());
    }
}

// The sign-in waits for the server's limit in all (12 s on a device), head and body together: each
// within it is not enough.
TEST_F(Patron, LaConnexionNAttendQueLaLimiteDuServeurEnTout) {
    using namespace std::chrono_literals;
    demarrer();
    Api::Limites limites;
    limites.serveur = 1000ms;
    conteneur->lire(apiPatronProvider)->poserLimites(limites);
    serveur.scripter("POST", "/v1/connexion",
                     Script::json(200, Json::object())
                         .avecEntete("Set-Cookie", "bx_pro=abc")
                         .retarderTete(600ms)
                         .retarderCorps(600ms));
    EXPECT_EQ(connecter(), textes::reseauInjoignable);
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(etat()));
}

TEST_F(Patron, ChargementEtablissementChoisiRoleEtBoutique) {
    demarrer();
    attendre(base().poserReglage("patron_etablissement", "e-inconnu"));
    ASSERT_EQ(connecter(), std::nullopt);
    const auto* ouvert = std::get_if<PatronOuvert>(&etat());
    ASSERT_NE(ouvert, nullptr);
    EXPECT_EQ(ouvert->compte, compte);
    EXPECT_EQ(ouvert->choisi, "e-1");
    EXPECT_EQ(ouvert->role(), "patron");
    EXPECT_FALSE(ouvert->boutique());
    EXPECT_EQ(attendre(base().reglage("patron_etablissement")), "e-inconnu");

    attendre(patron().choisirEtablissement("e-2"));
    ouvert = std::get_if<PatronOuvert>(&etat());
    ASSERT_NE(ouvert, nullptr);
    EXPECT_EQ(ouvert->role(), "gerant");
    EXPECT_TRUE(ouvert->boutique());
    EXPECT_EQ(attendre(base().reglage("patron_etablissement")), "e-2");

    // Only while open.
    attendre(patron().fermer());
    attendre(patron().choisirEtablissement("e-1"));
    EXPECT_EQ(attendre(base().reglage("patron_etablissement")), "e-2");
}

TEST_F(Patron, CompteSansEtablissementOuJetonRefuseAussitot) {
    demarrer();
    serveur.scripter("GET", "/v1/patron/etablissements", Script::json(200, Json::array()));
    EXPECT_EQ(connecter(), "Aucun établissement n’est rattaché à ce compte.");
    const auto* erreur = std::get_if<PatronEnErreur>(&etat());
    ASSERT_NE(erreur, nullptr);
    EXPECT_EQ(erreur->message, "Aucun établissement n’est rattaché à ce compte.");

    serveur.scripter("GET", "/v1/moi", Script::erreur(401, "session_expiree", "Session expirée."));
    EXPECT_EQ(connecter(), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<PatronAConnecter>(etat()));
    EXPECT_FALSE(coffre->valeurs.count("session_patron"));
    EXPECT_FALSE(conteneur->lire(apiPatronProvider)->jetonAppareil());
}

TEST_F(Patron, SurUnAppareilPersonnelLaSessionEstGardeeEtReprise) {
    demarrer();
    ASSERT_EQ(connecter(), std::nullopt);
    attendre(patron().fermer());
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(etat()));
    EXPECT_TRUE(serveur.requetes("POST", "/v1/deconnexion").empty());
    attendre(patron().ouvrir());
    EXPECT_TRUE(std::holds_alternative<PatronOuvert>(etat()));
    EXPECT_EQ(serveur.requetes("POST", "/v1/connexion").size(), 1u);

    // A restart of the application reopens the owner space by itself.
    conteneur = std::make_unique<moteur::Conteneur>();
    demarrer();
    attendre(patron().reprendre());
    EXPECT_TRUE(std::holds_alternative<PatronOuvert>(etat()));
    EXPECT_EQ(bearerDe("/v1/moi"), "Bearer abc");
}

TEST_F(Patron, SurUnAppareilPartageRienNEstGardeEtLaSortieDeconnecte) {
    appairer("caisse");
    coffre->valeurs["session_patron"] = "ancien";
    demarrer();
    EXPECT_TRUE(conteneur->lire(appareilPartageProvider));
    attendre(patron().reprendre());
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(etat()));

    attendre(patron().ouvrir());
    EXPECT_TRUE(std::holds_alternative<PatronAConnecter>(etat()));
    EXPECT_FALSE(coffre->valeurs.count("session_patron"));
    ASSERT_EQ(connecter(), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<PatronOuvert>(etat()));
    EXPECT_FALSE(coffre->valeurs.count("session_patron"));

    attendre(patron().fermer());
    EXPECT_TRUE(std::holds_alternative<PatronFerme>(etat()));
    const auto sorties = serveur.requetes("POST", "/v1/deconnexion");
    ASSERT_EQ(sorties.size(), 1u);
    EXPECT_EQ(sorties[0].entete("Authorization"), "Bearer abc");
    EXPECT_FALSE(conteneur->lire(apiPatronProvider)->jetonAppareil());
    // The staff device's own API client never carried the owner token.
    EXPECT_EQ(api().jetonAppareil(), jeton);
    EXPECT_TRUE(conteneur->lire(espacePatronProposeProvider));
}

} // namespace
