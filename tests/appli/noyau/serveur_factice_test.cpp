// The fake venue server where its behaviour is not obvious: pairing, the signature check of
// operations (a high s included), de-duplication by id, and member sign-in.
#include "noyau/api.h"
#include "noyau/canonique.h"
#include "noyau/cle_appareil.h"
#include "noyau/erreur_api.h"

#include "appli/noyau/erreur_de.h"
#include "commun/attendre.h"
#include "serveur/serveur_factice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <botan/auto_rng.h>
#include <botan/base64.h>
#include <botan/bigint.h>
#include <botan/ecdsa.h>
#include <botan/pubkey.h>
#include <botan/x509_key.h>
#include <gtest/gtest.h>

using essai::erreurDe;

namespace {

// A device key made here with Botan, so that the signature can be given a high or a low s.
class CleEssai {
public:
    // The public half as a DER SubjectPublicKeyInfo in base64, the form sent as cle_publique when
    // pairing, so the server can check what signer() produces.
    std::string spki() const { return Botan::base64_encode(Botan::X509::BER_encode(m_cle)); }

    // Signs with SHA-256 and gets the IEEE 1363 form, r then s at 32 bytes each for P-256. It then
    // mirrors s to n − s when its half does not match sHaut. Both (r, s) and (r, n − s) verify for
    // the same message, so the caller picks which half of the order the server receives.
    std::string signer(const std::string& octets, bool sHaut) {
        Botan::PK_Signer signataire(m_cle, m_alea, "EMSA1(SHA-256)", Botan::IEEE_1363);
        const std::vector<uint8_t> sig =
            signataire.sign_message(reinterpret_cast<const uint8_t*>(octets.data()), octets.size(), m_alea);
        const Botan::BigInt r(sig.data(), 32);
        Botan::BigInt s(sig.data() + 32, 32);
        const Botan::BigInt& n = m_cle.domain().get_order();
        // n >> 1 is floor(n/2). With n odd, any s at or below it is low. Mirroring a low s gives n
        // − s ≥ (n+1)/2, which is high, and the reverse also holds.
        const bool haut = s > (n >> 1);
        // Only runs when the half drawn by chance differs from the one asked for; otherwise the
        // signature is kept as signed.
        if (haut != sHaut) s = n - s;
        // encode_1363 left-pads to 32 bytes, so the result stays exactly 64 bytes even when r or s
        // starts with zero bytes.
        Botan::secure_vector<uint8_t> sortie = Botan::BigInt::encode_1363(r, 32);
        const Botan::secure_vector<uint8_t> partieS = Botan::BigInt::encode_1363(s, 32);
        sortie.insert(sortie.end(), partieS.begin(), partieS.end());
        return Botan::base64_encode(sortie);
    }

private:
    Botan::AutoSeeded_RNG m_alea;
    // Declared after m_alea because its initializer draws from it, and members are built in
    // declaration order.
    Botan::ECDSA_PrivateKey m_cle{m_alea, Botan::EC_Group("secp256r1")};
};

class ServeurFacticeTest : public ::testing::Test {
protected:
    // Every test starts from one pairing code for a "caisse" device and two members. Awa has code
    // 1234 and the encaisser right; Koffi has code 2345 and no rights passed. The tests below rely
    // on these exact codes.
    void SetUp() override {
        serveur.ajouterCodeLiaison("482913", "caisse");
        serveur.ajouterMembre({{"id", "m-awa"}, {"nom_affiche", "Awa"}, {"role", "caissier"}}, "1234",
                              {{"encaisser", true}});
        serveur.ajouterMembre({{"id", "m-koffi"}, {"nom_affiche", "Koffi"}, {"role", "serveur"}}, "2345");
    }

    // Only code and cle_publique vary between calls; the other fields are fixed so that the tests
    // can check what the server echoes back.
    Json demandeLiaison(const std::string& code, const std::string& cle) {
        return {{"code", code},
                {"cle_publique", cle},
                {"nom", "Caisse 1"},
                {"plateforme", "windows"},
                {"version_appli", "1.0.0"}};
    }

    // Pairs `cle` and keeps the token on the client.
    Json lier() {
        // Pairs with cle's public key, so envelopes signed by cle verify for the returned device.
        // It uses up code 482913.
        Json reponse = essai::attendre(api.ecrire("/appareils/lier", demandeLiaison("482913", cle.spki())));
        api.poserJetonAppareil(reponse["jeton_appareil"].get<std::string>());
        return reponse;
    }

    // appareil must already hold the paired device id, or the envelope names an empty device.
    // seq_appareil and the timestamp are fixed, so envelopes differ only by id, type, data, author
    // and validator.
    Json enveloppe(const std::string& id, const std::string& type, Json donnees, bool sHaut = false,
                   Json auteur = nullptr) {
        Json e{{"id", id},
               {"type", type},
               {"etablissement", "etab-essai"},
               {"appareil", appareil},
               {"seq_appareil", 1},
               {"auteur", auteur},
               {"validateur", nullptr},
               {"horodatage_appareil", "2026-12-14T08:00:00.000Z"},
               {"donnees", std::move(donnees)}};
        // Signed over the canonical bytes of the other fields. Any field changed afterwards needs
        // a new signature, as the tests below do when they set another device or a validator.
        e["signature"] = cle.signer(canonique::octetsCanoniques(e), sHaut);
        return e;
    }

    // Wraps one operation in a batch, with proofs keyed by operation id. It expects a one-element
    // array back. Otherwise it returns a null Json, so the caller's comparisons fail instead of
    // indexing past the end.
    Json envoyer(const Json& env, Json preuves = Json::object()) {
        const Json reponse = essai::attendre(
            api.ecrire("/operations", Json{{"operations", Json::array({env})}, {"preuves", preuves}}));
        EXPECT_TRUE(reponse.is_array() && reponse.size() == 1) << reponse.dump();
        return reponse.is_array() && !reponse.empty() ? reponse[0] : Json();
    }

    // Declared before api, whose initializer reads serveur's url and roots.
    essai::ServeurFactice serveur;
    Api api{serveur.url(), nullptr, serveur.racines()};
    CleEssai cle;
    // Left empty until a test pairs and stores the device id.
    std::string appareil;
};

// A malformed key gives 422 and an unknown code gives 410. Reading the configuration with no
// device token yet gives 401. After pairing, the same code is refused with 410.
TEST_F(ServeurFacticeTest, LiaisonParCodeADeuxUsages) {
    EXPECT_EQ(erreurDe(api.ecrire("/appareils/lier", demandeLiaison("482913", "pas une clé"))).statut, 422);
    EXPECT_EQ(erreurDe(api.ecrire("/appareils/lier", demandeLiaison("000000", cle.spki()))).statut, 410);
    EXPECT_EQ(erreurDe(api.lire("/appareils/configuration")).statut, 401);

    const Json reponse = lier();
    EXPECT_EQ(reponse["appareil"]["type"], "caisse");
    EXPECT_EQ(reponse["appareil"]["nom"], "Caisse 1");
    EXPECT_EQ(reponse["configuration"]["etablissement"]["id"], "etab-essai");
    // The configuration read with the new token must describe the same device that pairing
    // returned.
    const Json configuration = essai::attendre(api.lire("/appareils/configuration"));
    EXPECT_EQ(configuration["appareil"], reponse["appareil"]);

    // A code pairs one device only.
    EXPECT_EQ(erreurDe(api.ecrire("/appareils/lier", demandeLiaison("482913", cle.spki()))).statut, 410);
}

// Low and high s are both accepted. A field changed after signing is refused as
// signature_invalide. A correctly signed envelope naming another device is refused too. Only the
// two accepted operations are applied, in send order.
TEST_F(ServeurFacticeTest, SignatureVerifieeEtSHautAccepte) {
    appareil = lier()["appareil"]["id"].get<std::string>();

    EXPECT_EQ(envoyer(enveloppe("op-bas", "plat.epuise", {{"plat", "p-poulet"}}, false))["resultat"], "acceptee");
    EXPECT_EQ(envoyer(enveloppe("op-haut", "plat.epuise", {{"plat", "p-biere"}}, true))["resultat"], "acceptee");

    Json falsifiee = enveloppe("op-faux", "plat.epuise", {{"plat", "p3"}});
    // The signature still covers "p3", so the changed data no longer matches it.
    falsifiee["donnees"]["plat"] = "p4";
    const Json refus = envoyer(falsifiee);
    EXPECT_EQ(refus["resultat"], "refusee");
    EXPECT_EQ(refus["code"], "signature_invalide");

    Json autreAppareil = enveloppe("op-autre", "plat.epuise", {{"plat", "p5"}});
    autreAppareil["appareil"] = "app-99";
    // Signed again so that the only mismatch is the device named against the device owning the
    // key.
    autreAppareil["signature"] = cle.signer(canonique::octetsCanoniques(autreAppareil), false);
    EXPECT_EQ(envoyer(autreAppareil)["resultat"], "refusee");

    ASSERT_EQ(serveur.operationsAppliquees().size(), 2u);
    EXPECT_EQ(serveur.operationsAppliquees()[1]["id"], "op-haut");
}

// Pairs with the application's own CleAppareil instead of CleEssai. Its signature over the same
// canonical bytes must be accepted, showing both sides agree on the signed form.
TEST_F(ServeurFacticeTest, LaCleDeLAppareilSigneCommeLeServeurLAttend) {
    const CleAppareil cleAppareil = CleAppareil::creer();
    const Json reponse =
        essai::attendre(api.ecrire("/appareils/lier", demandeLiaison("482913", cleAppareil.publiqueSpki())));
    api.poserJetonAppareil(reponse["jeton_appareil"].get<std::string>());
    appareil = reponse["appareil"]["id"].get<std::string>();
    Json op = enveloppe("op-appareil", "commande.envoyer",
                        {{"commande", "c-1"},
                         {"type", "comptoir"},
                         {"lignes", Json::array({{{"id", "l-1"}, {"plat", "p-poulet"}, {"quantite", 2}}})}});
    // Replaces the signature that enveloppe made with the test key, which is not the key paired
    // here.
    op["signature"] = cleAppareil.signer(canonique::octetsCanoniques(op));
    EXPECT_EQ(envoyer(op)["resultat"], "acceptee");
}

// The result of an id is recorded the first time and answered again on replay without applying the
// operation twice.
TEST_F(ServeurFacticeTest, RejouerUneOperationDonneLeMemeResultatUneSeuleFois) {
    appareil = lier()["appareil"]["id"].get<std::string>();
    serveur.scripterOperation("caisse.cloturer", {{"resultat", "refusee"}, {"code", "etat_invalide"}});
    serveur.scripterOperation("paiement.enregistrer", {{"resultat", "a_verifier"}, {"etat", {{"reste", 0}}}});

    const Json paiement = enveloppe("op-1", "paiement.enregistrer", {{"montant", 1500}});
    const Json premier = envoyer(paiement);
    // The scripted answer comes back with the operation id added.
    EXPECT_EQ(premier, (Json{{"id", "op-1"}, {"resultat", "a_verifier"}, {"etat", {{"reste", 0}}}}));
    EXPECT_EQ(envoyer(paiement), premier);

    const Json cloture = enveloppe("op-2", "caisse.cloturer", Json::object());
    EXPECT_EQ(envoyer(cloture)["code"], "etat_invalide");
    serveur.scripterOperation("caisse.cloturer", {{"resultat", "acceptee"}});
    // The stored refusal for op-2 is repeated even though the script now accepts caisse.cloturer:
    // a replay reads the recorded result, not the script.
    EXPECT_EQ(envoyer(cloture)["code"], "etat_invalide");

    // Only the payment counts. The a_verifier result is applied, and the refused closing is not.
    EXPECT_EQ(serveur.operationsAppliquees().size(), 1u);
}

// A wrong author code is refused as pin_faux. Unlike the etat_invalide refusal replayed above, the
// same id sent again with the right code is accepted.
TEST_F(ServeurFacticeTest, PreuvesDeCode) {
    appareil = lier()["appareil"]["id"].get<std::string>();
    const Json op = enveloppe("op-pin", "caisse.ouvrir",
                              {{"caisse", "k-pin"}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 0}}, false, "m-awa");
    const Json faux = envoyer(op, {{"op-pin", {{"pin_auteur", "9999"}}}});
    EXPECT_EQ(faux["code"], "pin_faux");
    EXPECT_EQ(envoyer(op, {{"op-pin", {{"pin_auteur", "1234"}}}})["resultat"], "acceptee");
}

// Wrong codes given in operations count toward the sign-in lockout, whichever proof held them (the
// author's, the approver's, the member clocked's): five in a row lock the member out everywhere for
// 5 minutes, the right code included, and leave the others alone.
TEST_F(ServeurFacticeTest, LesCodesFauxDesOperationsVerrouillentLeMembre) {
    // The clock lambda captures maintenant by reference, so moving maintenant later moves the
    // server's time.
    appareil = lier()["appareil"]["id"].get<std::string>();
    auto maintenant = std::chrono::system_clock::now();
    serveur.poserHorloge([&] { return maintenant; });
    int numero = 0;
    const auto operation = [&](const std::string& auteur, const std::string& validateur, const std::string& type,
                               Json donnees, Json preuves) {
        // Each call gets a fresh id, so none of these is answered as a replay.
        const std::string id = "op-" + std::to_string(++numero);
        Json e = enveloppe(id, type, std::move(donnees), false, auteur);
        // A validator is part of the signed fields, so setting it requires signing again.
        if (!validateur.empty()) {
            e["validateur"] = validateur;
            e["signature"] = cle.signer(canonique::octetsCanoniques(e), false);
        }
        return envoyer(e, {{id, std::move(preuves)}});
    };
    const auto ouvrirCaisse = [&](Json preuves) {
        // numero is read before operation increments it, so each opened till gets its own id.
        return operation("m-awa", "", "caisse.ouvrir",
                         {{"caisse", "k-" + std::to_string(numero)}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 0}},
                         std::move(preuves));
    };
    // The five wrong codes for m-awa come from four routes: two as author, one as validator
    // (Koffi's own 2345 is right), one as the clocked member, and one direct sign-in.
    EXPECT_EQ(ouvrirCaisse({{"pin_auteur", "0000"}})["code"], "pin_faux");
    EXPECT_EQ(ouvrirCaisse({{"pin_auteur", "0001"}})["code"], "pin_faux");
    EXPECT_EQ(operation("m-koffi", "m-awa", "plat.epuise", {{"plat", "p-poulet"}},
                        {{"pin_auteur", "2345"}, {"pin_validateur", "0002"}})["code"],
              "pin_faux");
    EXPECT_EQ(operation("m-koffi", "", "pointage.enregistrer", {{"membre", "m-awa"}, {"sens", "arrivee"}},
                        {{"pin_pointe", "0003"}})["code"],
              "pin_faux");
    EXPECT_EQ(erreurDe(api.ecrire("/equipe/connexion", Json{{"membre", "m-awa"}, {"pin", "0004"}})).statut, 401);

    // The sixth attempt carries the right code yet is refused with verrouille.
    Json verrouille = ouvrirCaisse({{"pin_auteur", "1234"}});
    EXPECT_EQ(verrouille["resultat"], "refusee");
    EXPECT_EQ(verrouille["code"], "verrouille");
    EXPECT_EQ(verrouille["message"], "Trop de codes faux : réessayez dans 5 minutes.");
    EXPECT_EQ(erreurDe(api.ecrire("/equipe/connexion", Json{{"membre", "m-awa"}, {"pin", "1234"}})).statut, 423);
    // Koffi, whose code was never wrong, is not locked.
    EXPECT_EQ(operation("m-koffi", "", "plat.epuise", {{"plat", "p-biere"}}, {{"pin_auteur", "2345"}})["resultat"],
              "acceptee");

    // Five minutes and one second, just past the lockout, so m-awa's right code works again.
    maintenant += std::chrono::minutes(5) + std::chrono::seconds(1);
    EXPECT_EQ(ouvrirCaisse({{"pin_auteur", "1234"}})["resultat"], "acceptee");
}

// An operation nested far deeper than any the application sends is no JSON to the venue, which
// refuses it and goes on answering.
TEST_F(ServeurFacticeTest, UneOperationImbriqueeSansFinEstRefusee) {
    const Json liaison = lier();
    appareil = liaison["appareil"]["id"].get<std::string>();
    // The data is 50000 '[' followed by 50000 ']', written as raw text and sent outside Api.
    constexpr int kProfondeur = 50000;
    QByteArray corps = R"({"operations":[{"id":"op-profonde","appareil":")" + QByteArray::fromStdString(appareil) +
                       R"(","donnees":)" + QByteArray(kProfondeur, '[') + QByteArray(kProfondeur, ']') + "}]}";
    QNetworkAccessManager reseau;
    QNetworkRequest requete(QUrl(QString::fromStdString(serveur.url() + "/v1/operations")));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(serveur.racines());
    requete.setSslConfiguration(tls);
    requete.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Sent with the application header and the device token, so the refusal comes from the body
    // and not from missing credentials.
    requete.setRawHeader("X-BX-Appli", "essai");
    requete.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(liaison["jeton_appareil"].get<std::string>()));
    std::unique_ptr<QNetworkReply> reponse(reseau.post(requete, corps));
    // Waits up to 30 seconds for the reply before failing.
    ASSERT_TRUE(essai::attendreQue([&] { return reponse->isFinished(); }, 30000));
    EXPECT_EQ(reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
    EXPECT_TRUE(serveur.operationsAppliquees().empty());
    // A normal read still succeeds after the refused body, so the server kept answering.
    EXPECT_EQ(essai::attendre(api.lire("/appareils/configuration"))["appareil"]["id"], appareil);
}

TEST_F(ServeurFacticeTest, ConnexionDesMembres) {
    lier();
    const Json membres = essai::attendre(api.lire("/equipe/membres"));
    ASSERT_EQ(membres.size(), 2u);
    EXPECT_EQ(membres[0]["nom_affiche"], "Awa");

    // Five wrong codes each give 401. After them even Koffi's right code gives 423.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            erreurDe(api.ecrire("/equipe/connexion", Json{{"membre", "m-koffi"}, {"pin", "0000"}})).statut,
            401);
    EXPECT_EQ(erreurDe(api.ecrire("/equipe/connexion", Json{{"membre", "m-koffi"}, {"pin", "2345"}})).statut,
              423);

    const Json session =
        essai::attendre(api.ecrire("/equipe/connexion", Json{{"membre", "m-awa"}, {"pin", "1234"}}));
    EXPECT_EQ(session["membre"]["id"], "m-awa");
    // The session carries the rights given to Awa in SetUp.
    EXPECT_EQ(session["droits"], (Json{{"encaisser", true}}));
    api.poserJetonMembre(session["jeton_membre"].get<std::string>());
    EXPECT_NO_THROW(essai::attendre(api.lire("/equipe/membres")));

    // After the member sessions expire, the same member token gets 401 with code session_expiree.
    serveur.expirerMembres();
    const ErreurApi expiree = erreurDe(api.lire("/equipe/membres"));
    EXPECT_EQ(expiree.statut, 401);
    EXPECT_EQ(expiree.code, "session_expiree");
}

} // namespace

namespace {

TEST(ServeurFactice, ScriptServiLeNombreDeFoisDemandeEtCodeDeConfiguration) {
    essai::ServeurFactice serveur;
    Api api(serveur.url(), nullptr, serveur.racines());
    // ajouterAppareil returns the device token used by api, so the test skips pairing.
    api.poserJetonAppareil(serveur.ajouterAppareil("app-1", "bar", ""));
    serveur.configuration()["autorite"] = "relais";
    // The scripted 503 is served once. The next matching request reaches the normal handler, which
    // reflects the configuration edited directly above.
    serveur.scripter("GET", "/v1/appareils/configuration",
                     essai::Script::erreur(503, "maintenance", "Maintenance.").seulement(1));
    EXPECT_EQ(erreurDe(api.lire("/appareils/configuration")).statut, 503);
    const Json configuration = essai::attendre(api.lire("/appareils/configuration?v=2"));
    EXPECT_EQ(configuration["appareil"]["type"], "bar");
    EXPECT_EQ(configuration["configuration"]["autorite"], "relais");
    // Both requests are recorded under the path without its query, while chemin keeps the query as
    // sent.
    ASSERT_EQ(serveur.requetes("GET", "/v1/appareils/configuration").size(), 2u);
    EXPECT_EQ(serveur.requetes("GET", "/v1/appareils/configuration")[1].chemin,
              "/v1/appareils/configuration?v=2");
}

// A cut listener keeps its port: no other program can listen there meanwhile (one could otherwise be
// handed it and the listener could not come back), a connection is refused at once as by a peer that
// is down, the other listener goes on, and the cut one listens again on the same port.
TEST(ServeurFactice, UneCoupeGardeLePortEtRefuseAussitot) {
    using essai::Cote;
    essai::ServeurFactice serveur;
    // A connection counts as reachable only if it completes. A refusal is the expected failure;
    // any other error, such as a 5-second timeout, fails the test.
    const auto joignable = [](quint16 port) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        const bool connecte = client.waitForConnected(5000);
        EXPECT_TRUE(connecte || client.error() == QAbstractSocket::ConnectionRefusedError) << client.errorString().toStdString();
        return connecte;
    };
    // Each side in turn is cut while the other stays up.
    for (const auto& [cote, autre] : {std::pair{Cote::Serveur, Cote::Relais}, std::pair{Cote::Relais, Cote::Serveur}}) {
        const quint16 port = serveur.port(cote);
        serveur.arreter(cote);
        QTcpServer intrus;
        // Another listener cannot bind the cut port, so the port is still held.
        EXPECT_FALSE(intrus.listen(QHostAddress::LocalHost, port));
        EXPECT_FALSE(joignable(port));
        EXPECT_TRUE(joignable(serveur.port(autre)));
        serveur.demarrer(cote);
        // Restarting returns the same port that was cut.
        EXPECT_EQ(serveur.port(cote), port);
        EXPECT_TRUE(joignable(port));
    }
}

// The kept venue holds the device and member tokens and the codes: the user's alone, from the first
// write and after each change.
TEST(ServeurFactice, LEtatConserveEstAuSeulUtilisateur) {
    QTemporaryDir dossier;
    const QByteArray fichier = dossier.filePath("lieu.json").toLocal8Bit();
    // Keeps only the permission bits; 0600 is read and write for the owner alone.
    const auto mode = [&] {
        struct stat etat {};
        EXPECT_EQ(::stat(fichier.constData(), &etat), 0);
        return etat.st_mode & 0777;
    };
    essai::ServeurFactice serveur;
    ASSERT_TRUE(serveur.conserverDans(QString::fromLocal8Bit(fichier)));
    EXPECT_EQ(mode(), 0600u);
    serveur.ajouterCodeLiaison("482913", "caisse");
    // The mode still holds after the write caused by adding a pairing code.
    EXPECT_EQ(mode(), 0600u);
    // A second server loading the same file finds the code, so the change was saved.
    essai::ServeurFactice relu;
    ASSERT_TRUE(relu.conserverDans(QString::fromLocal8Bit(fichier)));
    EXPECT_EQ(relu.codesLiaison().count("482913"), 1u);
}

} // namespace
