#include "noyau/operations.h"

#include "appli/noyau/client_compte.h"
#include "commun/attendre.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/canonique.h"
#include "noyau/erreur_api.h"
#include "serveur/certificats.h"
#include "serveur/serveur_factice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
// GCC 12 warns of an uninitialised std::function inside std::regex's compiler, a known false alarm.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
#include <string>
#include <vector>

using essai::attendre;
using essai::Cote;
using essai::Script;
using essai::ServeurFactice;

namespace {

constexpr const char* kPinAuteur = "4827";
constexpr const char* kPinGerant = "5190";

using essai::ClientCompte;

// A paired cash register on the fake venue, with its own database file.
class OperationsTest : public ::testing::Test {
protected:
    OperationsTest() {
        jeton = serveur.ajouterAppareil("app-1", "caisse", cle.publiqueSpki());
        serveur.ajouterMembre(Json{{"id", "m-1"}, {"nom_affiche", "Awa"}, {"role", "serveur"}}, kPinAuteur);
        serveur.ajouterMembre(Json{{"id", "g-1"}, {"nom_affiche", "Koffi"}, {"role", "gerant"}}, kPinGerant);
        // The queue is tried with operations on tickets and dishes the venue does not hold: accepted.
        for (const char* type : {"ticket.statut", "plat.epuise", "plat.disponible"})
            serveur.scripterOperation(type, Json::object());
        demarrerAppareil();
    }

    // Everything the device holds in memory, made again on the same database file: a restart.
    void demarrerAppareil(QNetworkAccessManager* client = nullptr) {
        operations.reset();
        base.reset();
        api = std::make_unique<Api>(serveur.url(), client, serveur.racines());
        api->poserJetonAppareil(jeton);
        base = std::make_unique<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
        operations = std::make_unique<Operations>(*api, *base, cle);
    }

    Resultat executer(const std::string& type, Json donnees = Json::object(), OptionsExecution options = {}) {
        return attendre(operations->executer(identite, type, std::move(donnees), std::move(options)));
    }
    std::vector<essai::RequeteHttp> envois() const { return serveur.requetes("POST", "/v1/operations"); }
    std::vector<std::string> idsEnvoyes() const {
        std::vector<std::string> ids;
        for (const auto& r : envois())
            ids.push_back(r.json()["operations"][0].value("id", ""));
        return ids;
    }
    std::vector<std::string> idsAppliques() const {
        std::vector<std::string> ids;
        for (const auto& e : serveur.operationsAppliquees())
            ids.push_back(e["id"].get<std::string>());
        return ids;
    }
    std::optional<FileOperation> tete() { return attendre(base->premiere()); }
    // The server takes the operations and never answers, the head's time-out is `limite`, and a
    // first operation without code has left on it: its task.
    QCoro::Task<Resultat> premiereSansReponse(std::chrono::milliseconds limite) {
        Api::Limites limites;
        limites.serveur = limite;
        api->poserLimites(limites);
        serveur.scripter("POST", "/v1/operations", Script::avecPanne(essai::Panne::Suspendre));
        auto premiere = operations->executer(identite, "ticket.statut", Json{{"ticket", "k-1"}});
        EXPECT_TRUE(essai::attendreQue([&] { return !envois().empty(); }));
        return premiere;
    }

    QTemporaryDir dossier;
    ServeurFactice serveur;
    CleAppareil cle = CleAppareil::creer();
    std::string jeton;
    std::unique_ptr<ClientCompte> client; // outlives the Api that uses it
    std::unique_ptr<Api> api;
    std::unique_ptr<BaseLocale> base;
    std::unique_ptr<Operations> operations;
    Identite identite{"etab-1", "app-1", "m-1"};
};

} // namespace

TEST_F(OperationsTest, EnveloppeSigneeDansLOrdreDesMembres) {
    const Json donnees{{"table", "t-4"}, {"lignes", Json::array({Json{{"plat", "p-1"}, {"quantite", 2}}})}};
    const Json e = attendre(operations->fabriquer(identite, "commande.envoyer", donnees, std::string("g-1")));
    std::vector<std::string> cles;
    for (const auto& [cle, _] : e.items())
        cles.push_back(cle);
    EXPECT_EQ(cles,
              (std::vector<std::string>{"id", "type", "etablissement", "appareil", "seq_appareil", "auteur",
                                        "validateur", "horodatage_appareil", "donnees", "signature"}));
    EXPECT_TRUE(
        std::regex_match(e["id"].get<std::string>(),
                         std::regex("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(e["type"], "commande.envoyer");
    EXPECT_EQ(e["etablissement"], "etab-1");
    EXPECT_EQ(e["appareil"], "app-1");
    EXPECT_EQ(e["seq_appareil"], 1);
    EXPECT_EQ(e["auteur"], "m-1");
    EXPECT_EQ(e["validateur"], "g-1");
    EXPECT_TRUE(std::regex_match(e["horodatage_appareil"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.(\d{3}|\d{6})Z)")));
    EXPECT_EQ(e["donnees"], donnees);
    EXPECT_EQ(e["signature"].get<std::string>().size(), 88u);
    EXPECT_EQ(e["signature"], cle.signer(canonique::octetsCanoniques(e)));

    const Json sansAuteur = attendre(
        operations->fabriquer(Identite{"etab-1", "app-1", std::nullopt}, "ticket.statut", Json::object()));
    EXPECT_EQ(sansAuteur["seq_appareil"], 2);
    EXPECT_TRUE(sansAuteur["auteur"].is_null());
    EXPECT_TRUE(sansAuteur["validateur"].is_null());
    EXPECT_NE(sansAuteur["id"], e["id"]);

    // A real number is refused before anything is queued or sent; its sequence number is spent.
    try {
        executer("paiement.enregistrer", Json{{"montant", 2.5}});
        ADD_FAILURE() << "aucune erreur";
    } catch (const std::invalid_argument& erreur) {
        EXPECT_STREQ(erreur.what(), "Nombre à virgule interdit dans une opération");
    }
    EXPECT_EQ(attendre(base->reglage("seq_appareil")), "3");
    EXPECT_EQ(tete(), std::nullopt);
    EXPECT_TRUE(envois().empty());
}

TEST_F(OperationsTest, SansCodeEnLigneLOperationPasseParLaFileEtEstAcceptee) {
    serveur.scripterOperation("caisse.depense", Json{{"etat", {{"caisse", {{"statut", "ouverte"}}}}}});
    const Resultat r = executer("caisse.depense", Json{{"montant", 1500}});
    EXPECT_EQ(r.resultat, IssueOperation::acceptee);
    EXPECT_TRUE(r.acceptee());
    EXPECT_EQ(r.etat, (Json{{"caisse", {{"statut", "ouverte"}}}}));
    EXPECT_EQ(tete(), std::nullopt);
    ASSERT_EQ(envois().size(), 1u);
    const Json corps = envois()[0].json();
    EXPECT_EQ(corps["preuves"], Json::object());
    EXPECT_EQ(corps["operations"].size(), 1u);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{r.id}));
}

TEST_F(OperationsTest, HorsReseauSansCodeGardeLOperationAvecUnEssai) {
    serveur.arreter(Cote::Serveur);
    const Resultat r = executer("ticket.statut", Json{{"ticket", "k-1"}, {"statut", "pret"}});
    EXPECT_EQ(r.resultat, IssueOperation::en_file);
    EXPECT_FALSE(r.acceptee());
    const auto ligne = tete();
    ASSERT_TRUE(ligne);
    EXPECT_EQ(ligne->idOperation, r.id);
    EXPECT_EQ(ligne->type, "ticket.statut");
    EXPECT_EQ(ligne->essais, 1);
    EXPECT_EQ(ligne->derniereErreur, "reseau");
    EXPECT_EQ(Json::parse(ligne->enveloppe)["id"], r.id);

    serveur.demarrer(Cote::Serveur);
    const auto resultats = attendre(operations->viderFile());
    ASSERT_EQ(resultats.size(), 1u);
    EXPECT_EQ(resultats.at(r.id).resultat, IssueOperation::acceptee);
    EXPECT_EQ(tete(), std::nullopt);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{r.id}));
}

TEST_F(OperationsTest, HorsReseauDejaConnuLOperationEssaieEncoreEtCompteSonEssai) {
    client = std::make_unique<ClientCompte>();
    demarrerAppareil(client.get());
    serveur.arreter(Cote::Serveur);
    try {
        attendre(api->lire("/equipe/membres"));
        ADD_FAILURE() << "aucune erreur";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.code, "reseau");
    }
    ASSERT_EQ(client->requetes, 1);

    // The server is known not to listen: the call's own attempt is refused before the HTTP client,
    // and still counted on its row.
    const Resultat r = executer("ticket.statut", Json{{"ticket", "k-1"}, {"statut", "pret"}});
    EXPECT_EQ(r.resultat, IssueOperation::en_file);
    const auto ligne = tete();
    ASSERT_TRUE(ligne);
    EXPECT_EQ(ligne->idOperation, r.id);
    EXPECT_EQ(ligne->essais, 1);
    EXPECT_EQ(ligne->derniereErreur, "reseau");
    EXPECT_EQ(client->requetes, 1);

    serveur.demarrer(Cote::Serveur);
    const auto resultats = attendre(operations->viderFile());
    ASSERT_EQ(resultats.size(), 1u);
    EXPECT_EQ(resultats.at(r.id).resultat, IssueOperation::acceptee);
    EXPECT_EQ(client->requetes, 2);
    EXPECT_EQ(tete(), std::nullopt);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{r.id}));
}

TEST_F(OperationsTest, HorsReseauAvecCodeRienNEstGardeEtLeNumeroEstConsomme) {
    serveur.arreter(Cote::Serveur);
    int membre = 0;
    for (const auto& options : {OptionsExecution{.pin = kPinAuteur},
                                OptionsExecution{.pinValidateur = kPinGerant, .validateur = "g-1"},
                                OptionsExecution{.pinPointe = kPinAuteur}}) {
        EXPECT_THROW(executer("pointage.enregistrer", Json{{"membre", ++membre}}, options), HorsLigne);
    }
    EXPECT_EQ(tete(), std::nullopt);
    EXPECT_EQ(attendre(base->reglage("seq_appareil")), "3");
}

TEST_F(OperationsTest, AvecCodeLesPreuvesPartentHorsDeLEnveloppe) {
    const Resultat r =
        executer("remise.appliquer", Json{{"ligne", "l-1"}},
                 OptionsExecution{.pin = kPinAuteur, .pinValidateur = kPinGerant, .validateur = "g-1"});
    EXPECT_EQ(r.resultat, IssueOperation::acceptee);
    ASSERT_EQ(envois().size(), 1u);
    const Json corps = envois()[0].json();
    EXPECT_EQ(corps["preuves"], (Json{{r.id, {{"pin_auteur", kPinAuteur}, {"pin_validateur", kPinGerant}}}}));
    EXPECT_EQ(corps["operations"][0]["validateur"], "g-1");
    EXPECT_EQ(corps["operations"][0].dump().find(kPinAuteur), std::string::npos);
    EXPECT_EQ(tete(), std::nullopt);

    // A wrong code is the server's refusal, given back as a value.
    const Resultat faux = executer("remise.appliquer", Json::object(), OptionsExecution{.pin = "0000"});
    EXPECT_EQ(faux.resultat, IssueOperation::refusee);
    EXPECT_EQ(faux.code, "pin_faux");
    EXPECT_EQ(faux.message, "Code incorrect.");

    // An error status is passed on as it is; only a network failure becomes HorsLigne.
    serveur.scripter("POST", "/v1/operations", Script::erreur(403, "droits_insuffisants", "Interdit."));
    try {
        executer("remise.appliquer", Json::object(), OptionsExecution{.pin = kPinAuteur});
        ADD_FAILURE() << "aucune erreur";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 403);
        EXPECT_EQ(e.code, "droits_insuffisants");
    }
}

// The head entry that the server keeps failing holds back everything behind it.
TEST_F(OperationsTest, UneEntreeBloqueeRetientLesSuivantesEtLesCodes) {
    serveur.scripter("POST", "/v1/operations", Script::erreur(503, "maintenance", "Serveur en maintenance."));
    const Resultat a = executer("plat.epuise", Json{{"plat", "p-1"}});
    const Resultat b = executer("plat.disponible", Json{{"plat", "p-2"}});
    EXPECT_EQ(a.resultat, IssueOperation::en_file);
    EXPECT_EQ(b.resultat, IssueOperation::en_file);
    EXPECT_EQ(idsEnvoyes(), (std::vector<std::string>{a.id, a.id})); // b was never tried
    auto premiere = tete();
    EXPECT_EQ(premiere->idOperation, a.id);
    EXPECT_EQ(premiere->essais, 2);
    EXPECT_EQ(premiere->derniereErreur, "maintenance");

    EXPECT_THROW(executer("remise.appliquer", Json::object(), OptionsExecution{.pin = kPinAuteur}),
                 HorsLigne);
    EXPECT_EQ(envois().size(), 3u); // its flush tried a again; the coded envelope was never posted

    serveur.effacerScripts();
    const auto resultats = attendre(operations->viderFile());
    EXPECT_EQ(resultats.size(), 2u);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{a.id, b.id}));
    EXPECT_EQ(tete(), std::nullopt);
}

TEST_F(OperationsTest, DeuxVidagesSimultanesEnvoientChaqueEntreeUneFois) {
    serveur.lieu().etat()["conversations"] = Json::array({Json{{"commande", "c-1"}, {"messages", Json::array()}}});
    serveur.arreter(Cote::Serveur);
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(executer("message.lire", Json{{"commande", "c-1"}, {"message", i}}).id);
    serveur.demarrer(Cote::Serveur);
    serveur.oublierRequetes();

    auto premier = operations->viderFile();
    EXPECT_TRUE(operations->enCours());
    auto second = operations->viderFile();
    const auto r1 = attendre(std::move(premier));
    const auto r2 = attendre(std::move(second));
    EXPECT_FALSE(operations->enCours());
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(r1.size(), 3u);
    EXPECT_EQ(idsEnvoyes(), ids);
    EXPECT_EQ(idsAppliques(), ids);
}

// An operation queued while a flush is under way, after that flush's last read of the queue was
// issued and before it ended, joins that flush: the flush must read again and send it, not end
// and leave it for the next tick. Queued here at the removal of the row before it, which falls
// between that last read being issued and its answer.
TEST_F(OperationsTest, UneOperationQuiRejointUnVidageFiniParSaDerniereLectureEstEnvoyee) {
    serveur.arreter(Cote::Serveur);
    const std::string a = executer("ticket.statut", Json{{"ticket", "k-1"}, {"statut", "pret"}}).id;
    serveur.demarrer(Cote::Serveur);
    serveur.oublierRequetes();

    std::vector<int64_t> tailles;
    std::optional<QCoro::Task<Resultat>> rejointe;
    auto abonnement = base->tailleFile([&](int64_t n) {
        tailles.push_back(n);
        if (n == 0 && !rejointe)
            rejointe = operations->executer(identite, "ticket.statut", Json{{"ticket", "k-2"}, {"statut", "pret"}});
    });
    ASSERT_TRUE(essai::attendreQue([&] { return tailles == std::vector<int64_t>{1}; }));

    const ResultatsParId vidage = attendre(operations->viderFile());
    ASSERT_TRUE(rejointe);
    const Resultat b = attendre(std::move(*rejointe));
    EXPECT_EQ(b.resultat, IssueOperation::acceptee);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{a, b.id}));
    EXPECT_EQ(idsEnvoyes(), (std::vector<std::string>{a, b.id}));
    EXPECT_TRUE(vidage.contains(a));
    EXPECT_EQ(tete(), std::nullopt);
}

TEST_F(OperationsTest, SeulsLesRefusDEntreesDejaEchoueesSontPublies) {
    serveur.scripterOperation("reservation.statut", Json{{"resultat", "refusee"}, {"code", "etat_invalide"}});
    std::vector<Resultat> publies;
    auto abonnement = operations->refus().ecouter([&](const Resultat& r) { publies.push_back(r); });

    // Refused at once: its author hears it from executer itself.
    const Resultat direct = executer("reservation.statut", Json{{"statut", "annulee"}});
    EXPECT_EQ(direct.resultat, IssueOperation::refusee);
    EXPECT_EQ(direct.code, "etat_invalide");
    EXPECT_TRUE(publies.empty());

    // Kept after two failures, refused when replayed: published.
    serveur.arreter(Cote::Serveur);
    const Resultat garde = executer("reservation.statut", Json{{"statut", "annulee"}});
    attendre(operations->viderFile());
    EXPECT_EQ(tete()->essais, 2);
    serveur.demarrer(Cote::Serveur);
    const auto resultats = attendre(operations->viderFile());
    EXPECT_EQ(resultats.at(garde.id).resultat, IssueOperation::refusee);
    ASSERT_EQ(publies.size(), 1u);
    EXPECT_EQ(publies[0].id, garde.id);
    EXPECT_EQ(publies[0].code, "etat_invalide");
    EXPECT_EQ(tete(), std::nullopt);
}

// The process dies with entries queued, or after sending one but before removing it.
TEST_F(OperationsTest, UnRedemarrageNePerdRienEtNAppliqueRienDeuxFois) {
    serveur.arreter(Cote::Serveur);
    const Resultat a = executer("ticket.statut", Json{{"ticket", "k-1"}});
    const std::string enveloppeA = tete()->enveloppe;
    const Resultat b = executer("ticket.statut", Json{{"ticket", "k-2"}});

    demarrerAppareil();
    serveur.demarrer(Cote::Serveur);
    const auto resultats = attendre(operations->viderFile());
    EXPECT_EQ(resultats.size(), 2u);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{a.id, b.id}));
    EXPECT_EQ(tete(), std::nullopt);

    // a's removal never reached the disk: after the next start it is sent again, and the server,
    // which knows its id, answers without applying it twice.
    attendre(base->mettreEnFile(a.id, "ticket.statut", enveloppeA));
    demarrerAppareil();
    const auto rejoue = attendre(operations->viderFile());
    EXPECT_EQ(rejoue.at(a.id).resultat, IssueOperation::acceptee);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{a.id, b.id}));
    EXPECT_EQ(idsEnvoyes(),
              (std::vector<std::string>{a.id, b.id, a.id})); // while it was down it heard nothing
    EXPECT_EQ(tete(), std::nullopt);
}

TEST_F(OperationsTest, LesCodesNeSontJamaisEcritsDansLaBase) {
    executer("pointage.enregistrer", Json::object(),
             OptionsExecution{.pin = kPinAuteur, .pinPointe = kPinGerant});
    serveur.arreter(Cote::Serveur);
    executer("ticket.statut", Json{{"ticket", "k-1"}}); // stays queued: the file holds an envelope
    EXPECT_THROW(
        executer("remise.appliquer", Json::object(),
                 OptionsExecution{.pin = kPinAuteur, .pinValidateur = kPinGerant, .validateur = "g-1"}),
        HorsLigne);
    base.reset(); // everything written and the file closed

    // The codes did travel (to the server), and only there.
    ASSERT_FALSE(envois().empty());
    EXPECT_EQ(envois()[0].json()["preuves"].begin()->value("pin_pointe", ""), kPinGerant);
    QByteArray octets;
    for (const QString& nom : QDir(dossier.path()).entryList(QDir::Files)) {
        QFile fichier(dossier.filePath(nom));
        ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
        octets += fichier.readAll();
    }
    ASSERT_TRUE(octets.contains("ticket.statut"));
    EXPECT_FALSE(octets.contains("pin_"));
    EXPECT_FALSE(octets.contains(QByteArray("\"") + kPinAuteur + "\""));
    EXPECT_FALSE(octets.contains(QByteArray("\"") + kPinGerant + "\""));
}

// An answer that is not a list of results is a failure, never a crash, and never loses the entry.
TEST_F(OperationsTest, ReponseVideOuMalFormee) {
    const std::vector<std::pair<const char*, Script>> cas{
        {"vide", Script::brut(200, "application/json", "")},
        {"pas du JSON", Script::brut(200, "text/html", "<html>ok</html>")},
        {"objet", Script::json(200, Json{{"id", "x"}, {"resultat", "acceptee"}})},
        {"liste vide", Script::json(200, Json::array())},
        {"sans id", Script::json(200, Json::array({Json{{"resultat", "acceptee"}}}))},
        {"id non texte", Script::json(200, Json::array({Json{{"id", 5}, {"resultat", "acceptee"}}}))},
        {"resultat absent", Script::json(200, Json::array({Json{{"id", "x"}}}))},
        {"element non objet", Script::json(200, Json::array({"acceptee"}))},
    };
    for (const auto& [nom, script] : cas) {
        SCOPED_TRACE(nom);
        serveur.scripter("POST", "/v1/operations", script);
        try {
            executer("remise.appliquer", Json::object(), OptionsExecution{.pin = kPinAuteur});
            ADD_FAILURE() << "aucune erreur";
        } catch (const ErreurApi& e) {
            EXPECT_NE(e.statut, 0);
            EXPECT_EQ(e.code, "erreur");
            EXPECT_EQ(e.message, "Une erreur est survenue.");
        }
    }
    // The same answers to a queued entry: it stays at the head, one more attempt recorded each time.
    std::optional<std::string> premier;
    int64_t essais = 0;
    for (const auto& [nom, script] : cas) {
        SCOPED_TRACE(nom);
        serveur.scripter("POST", "/v1/operations", script);
        const Resultat r = executer("ticket.statut", Json::object());
        EXPECT_EQ(r.resultat, IssueOperation::en_file);
        if (!premier) premier = r.id;
        const auto ligne = tete();
        ASSERT_TRUE(ligne);
        EXPECT_EQ(ligne->idOperation, *premier);
        EXPECT_EQ(ligne->essais, ++essais);
        EXPECT_EQ(ligne->derniereErreur, "erreur");
    }
    serveur.effacerScripts();
    EXPECT_EQ(attendre(operations->viderFile()).size(), cas.size());
}

// Rows damaged on disk: each is set aside whole and told once; the rows behind them, and the actions
// with codes, go on.
TEST_F(OperationsTest, UneEntreeIllisibleEstMiseDeCoteEtLesSuivantesPartent) {
    std::vector<Resultat> publies;
    auto abonnement = operations->refus().ecouter([&](const Resultat& r) { publies.push_back(r); });
    serveur.arreter(Cote::Serveur);
    const Resultat a = executer("ticket.statut", Json{{"ticket", "k-1"}});
    const std::vector<std::pair<std::string, std::string>> abimees{
        {"tronquee", "{\"id\": tronqu"},
        {"pas-un-objet", "[1]"},
        {"octets", std::string("\xff\x00\xfe", 3)},
    };
    for (const auto& [id, texte] : abimees)
        attendre(base->mettreEnFile(id, "ticket.statut", texte));
    const Resultat b = executer("ticket.statut", Json{{"ticket", "k-2"}});
    serveur.demarrer(Cote::Serveur);

    auto demarreur = operations->viderFile();
    auto suiveur = operations->viderFile();
    const auto resultats = attendre(std::move(demarreur));
    EXPECT_EQ(attendre(std::move(suiveur)), resultats);
    EXPECT_EQ(resultats.size(), 2u);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{a.id, b.id}));
    EXPECT_EQ(idsEnvoyes(), (std::vector<std::string>{a.id, b.id}));
    EXPECT_EQ(tete(), std::nullopt);

    ASSERT_EQ(publies.size(), abimees.size());
    const auto ecartees = attendre(base->ecartees());
    ASSERT_EQ(ecartees.size(), abimees.size());
    for (size_t i = 0; i < abimees.size(); ++i) {
        SCOPED_TRACE(abimees[i].first);
        EXPECT_EQ(publies[i].id, abimees[i].first);
        EXPECT_EQ(publies[i].resultat, IssueOperation::refusee);
        EXPECT_EQ(publies[i].code, "operation_illisible");
        EXPECT_EQ(publies[i].message,
                  "Une opération gardée sur cet appareil est illisible : elle est mise de "
                  "côté et les suivantes partent.");
        EXPECT_EQ(ecartees[i].idOperation, abimees[i].first);
        EXPECT_EQ(ecartees[i].enveloppe, abimees[i].second);
    }

    // Told once: nothing is left to tell, and an action with a code is no longer held back.
    attendre(operations->viderFile());
    EXPECT_EQ(publies.size(), abimees.size());
    EXPECT_EQ(executer("remise.appliquer", Json::object(), OptionsExecution{.pin = kPinAuteur}).resultat,
              IssueOperation::acceptee);
}

// The server applies the envelope and the answer never comes back: the staff retry, and the venue
// holds the action once.
TEST_F(OperationsTest, UneReponsePerdueNAppliqueJamaisDeuxFois) {
    const OptionsExecution code{.pin = kPinAuteur};
    const Json donnees{{"ligne", "l-1"}, {"pourcentage", 10}};
    serveur.scripterOperation("remise.appliquer", Json::object()); // no real line behind it
    const Script coupure = Script::avecPanne(essai::Panne::CouperAvantTete);

    // One answer lost: sent again under the same id before anything is reported.
    serveur.enchainer("POST", "/v1/operations", {coupure});
    const Resultat seul = executer("remise.appliquer", donnees, code);
    EXPECT_EQ(seul.resultat, IssueOperation::acceptee);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{seul.id}));
    for (const std::string& id : idsEnvoyes())
        EXPECT_EQ(id, seul.id);

    // Every answer of a tap lost: the next tap sends the same envelope, with the new codes.
    serveur.oublierRequetes();
    serveur.scripter("POST", "/v1/operations", coupure);
    const std::string seq = *attendre(base->reglage("seq_appareil"));
    EXPECT_THROW(executer("remise.appliquer", Json{{"ligne", "l-2"}}, code), SansReponse);
    serveur.effacerScripts();
    ASSERT_EQ(serveur.operationsAppliquees().size(), 2u);
    const std::string id = idsAppliques().back();
    const Resultat reprise = executer("remise.appliquer", Json{{"ligne", "l-2"}}, code);
    EXPECT_EQ(reprise.id, id);
    EXPECT_EQ(reprise.resultat, IssueOperation::acceptee);
    EXPECT_EQ(serveur.operationsAppliquees().size(), 2u);
    for (const std::string& envoye : idsEnvoyes())
        EXPECT_EQ(envoye, id);
    EXPECT_EQ(envois().back().json()["preuves"][id].value("pin_auteur", ""), kPinAuteur);
    EXPECT_EQ(*attendre(base->reglage("seq_appareil")), std::to_string(std::stoll(seq) + 1));

    // Answered: the same data is a new action again.
    const Resultat nouvelle = executer("remise.appliquer", Json{{"ligne", "l-2"}}, code);
    EXPECT_NE(nouvelle.id, id);
    EXPECT_EQ(serveur.operationsAppliquees().size(), 3u);
}

// A form names its action once when it opens: its taps share one envelope, another opening does not.
TEST_F(OperationsTest, UneActionNommeeParSonFormulaire) {
    serveur.scripterOperation("paiement.enregistrer", Json::object()); // no real session behind it
    const std::string paiement = Operations::nouvelleAction();
    const Json donnees{{"session", "s-1"}, {"montant", 12500}, {"moyen", "especes"}};
    const Script coupure = Script::avecPanne(essai::Panne::CouperAvantTete);
    serveur.scripter("POST", "/v1/operations", coupure);
    EXPECT_THROW(
        executer("paiement.enregistrer", donnees, OptionsExecution{.pin = kPinAuteur, .action = paiement}),
        SansReponse);
    serveur.effacerScripts();
    // The amount was edited after the failure: the form's action is still the envelope first sent.
    Json modifiees = donnees;
    modifiees["montant"] = 13000;
    const Resultat r =
        executer("paiement.enregistrer", modifiees, OptionsExecution{.pin = kPinAuteur, .action = paiement});
    EXPECT_EQ(r.resultat, IssueOperation::acceptee);
    ASSERT_EQ(serveur.operationsAppliquees().size(), 1u);
    EXPECT_EQ(serveur.operationsAppliquees()[0]["donnees"]["montant"], 12500);

    // The same payment in a form opened again is another payment.
    serveur.scripter("POST", "/v1/operations", coupure);
    EXPECT_THROW(executer("paiement.enregistrer", donnees,
                          OptionsExecution{.pin = kPinAuteur, .action = Operations::nouvelleAction()}),
                 SansReponse);
    serveur.effacerScripts();
    EXPECT_EQ(serveur.operationsAppliquees().size(), 2u);
}

// A payment applied and its answer lost, then the device restarted: the same payment typed again in
// a form opened anew (a payment id of its own) must not be applied a second time.
TEST_F(OperationsTest, UneReponsePerdueAttendSurLeDisqueApresUnRedemarrage) {
    serveur.scripterOperation("paiement.enregistrer", Json::object()); // no real session behind it
    const auto paiement = [](const char* id) {
        return Json{{"paiement", id}, {"session", "s-1"}, {"montant", 12500}, {"moyen", "especes"}};
    };
    const auto formulaire = [] { return OptionsExecution{.pin = kPinAuteur, .action = Operations::nouvelleAction()}; };
    serveur.scripter("POST", "/v1/operations", Script::avecPanne(essai::Panne::CouperAvantTete));
    EXPECT_THROW(executer("paiement.enregistrer", paiement("p-1"), formulaire()), SansReponse);
    serveur.effacerScripts();
    ASSERT_EQ(idsAppliques().size(), 1u);
    const std::string premier = idsAppliques()[0];

    // Restarted without network: the new form's payment waits behind the unanswered one.
    demarrerAppareil();
    serveur.arreter(Cote::Serveur);
    EXPECT_THROW(executer("paiement.enregistrer", paiement("p-2"), formulaire()), HorsLigne);
    serveur.demarrer(Cote::Serveur);

    // Restarted again, network back: the unanswered payment goes first under its id, turns out
    // recorded, and the new one is not sent until the staff look.
    demarrerAppareil();
    serveur.oublierRequetes();
    EXPECT_THROW(executer("paiement.enregistrer", paiement("p-2"), formulaire()), PrecedenteEnregistree);
    EXPECT_EQ(idsEnvoyes(), std::vector<std::string>{premier});
    EXPECT_EQ(idsAppliques(), std::vector<std::string>{premier});
    EXPECT_TRUE(attendre(base->sansReponse()).empty());

    // Its answer known, the next tap is an action of its own.
    const Resultat suivant = executer("paiement.enregistrer", paiement("p-2"), formulaire());
    EXPECT_EQ(suivant.resultat, IssueOperation::acceptee);
    EXPECT_NE(suivant.id, premier);
    EXPECT_EQ(idsAppliques().size(), 2u);
}

// The process dies while a code-protected envelope travels: it was on the disk before it left. The
// next action of the same author sends it with that author's new code; a refusal of it is told late
// and lets the new action go.
TEST_F(OperationsTest, UnEnvoiInterrompuParLaMortDuProcessusEstRenvoyeEnPremier) {
    serveur.scripterOperation("remise.appliquer", Json::object());
    serveur.scripter("POST", "/v1/operations", Script::avecPanne(essai::Panne::Suspendre));
    auto tache = operations->executer(identite, "remise.appliquer", Json{{"ligne", "l-1"}},
                                      OptionsExecution{.pin = kPinAuteur});
    ASSERT_TRUE(essai::attendreQue([&] { return !envois().empty(); }));
    const std::string perdu = idsEnvoyes()[0];
    operations.reset(); // killed
    serveur.effacerScripts();
    demarrerAppareil();
    serveur.oublierRequetes();
    EXPECT_THROW(executer("remise.appliquer", Json{{"ligne", "l-2"}}, {.pin = kPinAuteur}), PrecedenteEnregistree);
    ASSERT_EQ(idsEnvoyes(), std::vector<std::string>{perdu});
    EXPECT_EQ(envois()[0].json()["preuves"][perdu].value("pin_auteur", ""), kPinAuteur);
    EXPECT_EQ(idsAppliques(), std::vector<std::string>{perdu});

    // Another one left unanswered, then refused when it goes again: the new action is sent.
    serveur.scripter("POST", "/v1/operations", Script::avecPanne(essai::Panne::CouperAvantTete));
    serveur.scripterOperation("remise.appliquer", Json{{"resultat", "refusee"}, {"code", "etat_invalide"}});
    EXPECT_THROW(executer("remise.appliquer", Json{{"ligne", "l-3"}}, {.pin = kPinAuteur}), SansReponse);
    serveur.effacerScripts();
    demarrerAppareil();
    std::vector<Resultat> publies;
    auto abonnement = operations->refus().ecouter([&](const Resultat& r) { publies.push_back(r); });
    serveur.scripterOperation("remise.appliquer", Json::object());
    const Resultat r = executer("remise.appliquer", Json{{"ligne", "l-4"}}, {.pin = kPinAuteur});
    EXPECT_EQ(r.resultat, IssueOperation::acceptee);
    ASSERT_EQ(publies.size(), 1u);
    EXPECT_EQ(publies[0].code, "etat_invalide");
    EXPECT_TRUE(attendre(base->sansReponse()).empty());
}

// A promo discount whose answer is lost, the register restarted, then another action that sends the
// kept envelope first and finds it recorded: the discount's own next tap (its form's action) gets
// that answer. The same when the answer came but the process died before telling it. Either way
// the venue holds one discount, under one id, and nothing new is signed.
TEST_F(OperationsTest, UneRemiseSansReponseNeCompteQuUneFoisApresUnRedemarrage) {
    serveur.scripterOperation("ligne.remise", Json::object()); // no real bill behind it
    serveur.scripterOperation("caisse.depense", Json::object());
    const Json remise{{"session", "s-1"}, {"type", "pourcentage"}, {"valeur", 10}, {"code_promo", "BIENVENUE"}};
    const std::string action = Operations::nouvelleAction();
    const OptionsExecution code{.pin = kPinAuteur, .action = action};

    serveur.scripter("POST", "/v1/operations", Script::avecPanne(essai::Panne::CouperAvantTete));
    EXPECT_THROW(executer("ligne.remise", remise, code), SansReponse);
    serveur.effacerScripts();
    ASSERT_EQ(idsAppliques().size(), 1u);
    const std::string id = idsAppliques()[0];

    demarrerAppareil();
    EXPECT_THROW(executer("caisse.depense", Json{{"mouvement", "dep-1"}, {"montant", 500}},
                          {.pin = kPinAuteur, .action = Operations::nouvelleAction()}),
                 PrecedenteEnregistree);
    const std::string seq = *attendre(base->reglage("seq_appareil"));
    for (int redemarrage = 0; redemarrage < 2; ++redemarrage) {
        demarrerAppareil();
        serveur.oublierRequetes();
        const Resultat r = executer("ligne.remise", remise, code);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.resultat, IssueOperation::acceptee);
        EXPECT_TRUE(envois().empty());
    }
    EXPECT_EQ(idsAppliques(), std::vector<std::string>{id});
    EXPECT_EQ(*attendre(base->reglage("seq_appareil")), seq);

    // Answered at once, but nobody saw it: the next tap of the same form is that answer.
    const OptionsExecution autre{.pin = kPinAuteur, .action = Operations::nouvelleAction()};
    const Json offerte{{"session", "s-2"}, {"type", "pourcentage"}, {"valeur", 10}};
    const Resultat vue = executer("ligne.remise", offerte, autre);
    demarrerAppareil();
    const Resultat encore = executer("ligne.remise", offerte, autre);
    EXPECT_EQ(encore.id, vue.id);
    EXPECT_EQ(encore.resultat, IssueOperation::acceptee);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{id, vue.id}));
    EXPECT_TRUE(attendre(base->sansReponse()).empty());
}

// The server takes the envelope, then goes away before answering: the HTTP client tries again on
// a new connection, which is refused. The envelope has reached the venue, so it is kept and its
// form's next tap sends it again under its id.
TEST_F(OperationsTest, UneCoupureApresLEnvoiNeFaitPasOublierLEnveloppe) {
    serveur.scripterOperation("ligne.remise", Json::object());
    const OptionsExecution code{.pin = kPinAuteur, .action = Operations::nouvelleAction()};
    const Json remise{{"session", "s-1"}, {"type", "pourcentage"}, {"valeur", 10}};
    serveur.scripter("POST", "/v1/operations", Script::avecPanne(essai::Panne::Suspendre));
    auto tache = operations->executer(identite, "ligne.remise", remise, code);
    ASSERT_TRUE(essai::attendreQue([&] { return !envois().empty(); }));
    serveur.arreter(Cote::Serveur);
    EXPECT_THROW(attendre(std::move(tache)), SansReponse);
    ASSERT_EQ(idsAppliques().size(), 1u);

    serveur.effacerScripts();
    serveur.demarrer(Cote::Serveur);
    const Resultat r = executer("ligne.remise", remise, code);
    EXPECT_EQ(r.id, idsAppliques()[0]);
    EXPECT_EQ(idsAppliques().size(), 1u);
}

// A server that takes the connection and never answers: the first operation waits for the
// time-out, the later ones are on the disk and answer at once while the flush goes on; once the
// server answers again, every one is applied once, in order.
TEST_F(OperationsTest, UnReseauMuetNeRetientQueLaPremiereAction) {
    // A flush that has waited on its answer for more than a moment.
    auto premiere = premiereSansReponse(std::chrono::milliseconds(2000));
    essai::attendreQue([] { return false; }, 1200);
    const Resultat b = executer("ticket.statut", Json{{"ticket", "k-2"}});
    EXPECT_EQ(b.resultat, IssueOperation::en_file);
    EXPECT_TRUE(operations->enCours());
    const Resultat a = attendre(std::move(premiere));
    EXPECT_EQ(a.resultat, IssueOperation::en_file);

    // The last flush failed: the next one answers at once, its own flush still waiting.
    const Resultat c = executer("ticket.statut", Json{{"ticket", "k-3"}});
    EXPECT_EQ(c.resultat, IssueOperation::en_file);
    EXPECT_TRUE(operations->enCours());
    // A code-protected operation still waits for the queue and is not kept.
    EXPECT_THROW(executer("remise.appliquer", Json{{"ligne", "l-1"}}, {.pin = kPinAuteur}), HorsLigne);

    serveur.effacerScripts();
    ASSERT_TRUE(essai::attendreQue([&] { return !operations->enCours(); }));
    attendre(operations->viderFile());
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{a.id, b.id, c.id}));
    EXPECT_EQ(tete(), std::nullopt);
}

// An action queued just after the envelope ahead left, on a network that takes it and never
// answers: it is on the disk, so it answers "en_file" once that envelope has waited a moment, not
// at the envelope's time-out, and the flush goes on without it.
TEST_F(OperationsTest, UneActionJusteDerriereUnEnvoiSansReponseNAttendQuUnMoment) {
    auto premiere = premiereSansReponse(std::chrono::milliseconds(3000));
    QElapsedTimer chrono;
    chrono.start();
    const Resultat b = executer("ticket.statut", Json{{"ticket", "k-2"}});
    EXPECT_EQ(b.resultat, IssueOperation::en_file);
    EXPECT_LT(chrono.elapsed(), 2500);
    EXPECT_TRUE(operations->enCours()); // the envelope ahead still waits for its answer
    EXPECT_EQ(attendre(std::move(premiere)).resultat, IssueOperation::en_file);

    serveur.effacerScripts();
    attendre(operations->viderFile());
    EXPECT_EQ(idsAppliques().size(), 2u);
    EXPECT_EQ(idsAppliques().back(), b.id);
    EXPECT_EQ(tete(), std::nullopt);
}

// Suspended work of a service that is gone ends with an error instead of touching it.
TEST_F(OperationsTest, ServiceArretePendantUnVidage) {
    serveur.arreter(Cote::Serveur);
    const Resultat a = executer("ticket.statut", Json::object());
    serveur.demarrer(Cote::Serveur);
    serveur.scripter("POST", "/v1/operations",
                     Script::json(200, Json::array({Json{{"id", a.id}, {"resultat", "acceptee"}}}))
                         .retarderTete(std::chrono::milliseconds(300)));
    auto vidage = operations->viderFile();
    ASSERT_TRUE(essai::attendreQue([&] { return !envois().empty(); }));
    operations.reset();
    EXPECT_THROW(attendre(std::move(vidage)), std::runtime_error);
    EXPECT_EQ(tete()->idOperation, a.id); // the database outlives the service; the entry is kept
}

TEST(Resultat, LectureDUnObjetResultat) {
    const Resultat r = Resultat::depuis(Json::parse(
        R"({"id":"o-1","resultat":"a_verifier","code":null,"message":"Vu.","etat":{"pointage":{"en_retard":true}}})"));
    EXPECT_EQ(r, (Resultat{"o-1", IssueOperation::a_verifier, std::nullopt, "Vu.",
                           Json{{"pointage", {{"en_retard", true}}}}}));
    // Applied: only by the server. Recorded: applied, queued or handed to the box; never a refusal.
    const struct {
        const char* nom;
        IssueOperation issue;
        bool acceptee;
        bool enregistre;
    } issues[] = {
        {"acceptee", IssueOperation::acceptee, true, true},
        {"a_verifier", IssueOperation::a_verifier, true, true},
        {"en_file", IssueOperation::en_file, false, true},
        {"transmise", IssueOperation::transmise, false, true},
        {"refusee", IssueOperation::refusee, false, false},
    };
    for (const auto& c : issues) {
        SCOPED_TRACE(c.nom);
        const Resultat lu = Resultat::depuis(Json{{"id", "o-1"}, {"resultat", c.nom}});
        EXPECT_EQ(lu.resultat, c.issue);
        EXPECT_EQ(nomIssue(c.issue), c.nom);
        EXPECT_EQ(lu.acceptee(), c.acceptee);
        EXPECT_EQ(lu.enregistre(), c.enregistre);
    }
    for (const char* texte : {R"([])", R"({"id":"o-1"})", R"({"id":"o-1","resultat":"acceptee","code":4})",
                              R"({"id":"o-1","resultat":"acceptee","etat":[1]})",
                              R"({"id":"o-1","resultat":"Acceptee"})", R"({"id":"o-1","resultat":"inconnu"})"})
        EXPECT_THROW(Resultat::depuis(Json::parse(texte)), std::invalid_argument) << texte;
}

// A device whose clock is behind: the server's certificate is not valid yet. An operation without
// code is kept on the device as when the network is down, and goes once the date is right; one
// with a code tells the date to fix, not the network (nothing is kept: nothing went).
TEST_F(OperationsTest, DateFausseLesOperationsAttendentQuElleSoitCorrigee) {
    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveurDeDemain);
    const Resultat r = executer("ticket.statut", Json{{"ticket", "k-1"}, {"statut", "pret"}});
    EXPECT_EQ(r.resultat, IssueOperation::en_file);
    auto ligne = tete();
    ASSERT_TRUE(ligne);
    EXPECT_EQ(ligne->idOperation, r.id);
    EXPECT_EQ(ligne->derniereErreur, "horloge");

    const auto codeRefuse = [&](const OptionsExecution& options) -> std::string {
        try {
            executer("remise.appliquer", Json{{"ligne", "l-1"}}, options);
        } catch (const ErreurApi& e) {
            return e.code;
        } catch (const HorsLigne& e) {
            return e.texte();
        }
        return "aucune erreur";
    };
    // Behind a queue held by the date, then with the queue empty: the code never reaches the server.
    EXPECT_EQ(codeRefuse(OptionsExecution{.pin = kPinAuteur}), "horloge");
    attendre(base->retirer(r.id));
    EXPECT_EQ(codeRefuse(OptionsExecution{.pin = kPinAuteur}), "horloge");
    EXPECT_TRUE(attendre(base->sansReponse()).empty());
    EXPECT_TRUE(envois().empty());

    const Resultat suivante = executer("ticket.statut", Json{{"ticket", "k-2"}, {"statut", "pret"}});
    EXPECT_EQ(suivante.resultat, IssueOperation::en_file);
    serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveur);
    const auto resultats = attendre(operations->viderFile());
    EXPECT_EQ(resultats.at(suivante.id).resultat, IssueOperation::acceptee);
    EXPECT_EQ(tete(), std::nullopt);
    EXPECT_EQ(idsAppliques(), (std::vector<std::string>{suivante.id}));
}

// A discount sent to the relay box, which applies it and loses the connection before answering:
// the HTTP client sends the request again on a new connection, and that second sending is refused
// as a whole (the member's session expired meanwhile). The refusal says nothing of the first
// sending: the envelope stays kept, and the form's next tap sends it again under its id.
TEST_F(OperationsTest, UnRefusDuRenvoiDuClientHttpGardeLEnveloppe) {
    api->poserBoitier(serveur.boitier());
    serveur.scripterOperation("ligne.remise", Json::object()); // no real bill behind it
    const OptionsExecution code{.pin = kPinAuteur, .action = Operations::nouvelleAction()};
    const Json remise{{"session", "s-1"}, {"type", "pourcentage"}, {"valeur", 10}, {"code_promo", "BIENVENUE"}};
    serveur.enchainer("POST", "/v1/operations",
                      {Script::avecPanne(essai::Panne::CouperAvantTete),
                       Script::erreur(401, "session_expiree", "Session expirée.")},
                      Cote::Relais);
    try {
        executer("ligne.remise", remise, code);
        ADD_FAILURE() << "aucune erreur";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 401);
    }
    ASSERT_EQ(serveur.requetes("POST", "/v1/operations", Cote::Relais).size(), 2u);
    ASSERT_EQ(idsAppliques().size(), 1u);
    const std::string id = idsAppliques()[0];
    EXPECT_EQ(attendre(base->sansReponse()).size(), 1u);

    const Resultat r = executer("ligne.remise", remise, code);
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.resultat, IssueOperation::acceptee);
    EXPECT_EQ(idsAppliques(), std::vector<std::string>{id});
}

// A discount whose first sending gets no answer (the time-out passes, or the answer is cut halfway)
// and whose second, under the same id, is refused as a whole (the member's session expired
// meanwhile): the first may have been applied, so the envelope stays kept, and the form's next tap
// sends it again under its id.
TEST_F(OperationsTest, UnRefusDuSecondEssaiGardeLEnveloppeDuPremierSansReponse) {
    serveur.scripterOperation("ligne.remise", Json::object());
    const Json remise{{"session", "s-1"}, {"type", "pourcentage"}, {"valeur", 10}, {"code_promo", "BIENVENUE"}};
    Api::Limites limites;
    limites.serveur = std::chrono::milliseconds(2000);
    api->poserLimites(limites);
    const std::pair<const char*, essai::Panne> cas[] = {{"délai dépassé", essai::Panne::Suspendre},
                                                        {"réponse coupée", essai::Panne::CouperDansCorps}};
    for (const auto& [nom, panne] : cas) {
        SCOPED_TRACE(nom);
        serveur.effacerScripts();
        serveur.oublierRequetes();
        const size_t appliquees = idsAppliques().size();
        const OptionsExecution code{.pin = kPinAuteur, .action = Operations::nouvelleAction()};
        serveur.enchainer("POST", "/v1/operations",
                          {Script::avecPanne(panne), Script::erreur(401, "session_expiree", "Session expirée.")});
        try {
            executer("ligne.remise", remise, code);
            ADD_FAILURE() << "aucune erreur";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 401);
        }
        const std::vector<std::string> envoyes = idsEnvoyes();
        ASSERT_EQ(envoyes.size(), 2u);
        EXPECT_EQ(envoyes[0], envoyes[1]);
        ASSERT_EQ(idsAppliques().size(), appliquees + 1);
        const std::string id = idsAppliques().back();
        EXPECT_EQ(id, envoyes[0]);
        std::vector<std::string> gardees;
        for (const auto& g : attendre(base->sansReponse()))
            gardees.push_back(g.idOperation);
        EXPECT_EQ(gardees, std::vector<std::string>{id});

        const Resultat r = executer("ligne.remise", remise, code);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.resultat, IssueOperation::acceptee);
        EXPECT_EQ(idsAppliques().size(), appliquees + 1);
        EXPECT_TRUE(attendre(base->sansReponse()).empty());
    }
}

// A discount applied by the venue whose answer is lost, then refused for the device's clock (the
// server shows from then on a certificate that the date makes not valid yet): on the HTTP client's
// own second sending, when the connection closed before any answer; on the next try, when the answer
// was cut halfway. Either way the discount may have been applied: the envelope stays kept, and once
// the date is right the form's next tap sends it again under its id, applied once.
TEST_F(OperationsTest, UneDateFausseApresUnEnvoiSansReponseGardeLEnveloppe) {
    serveur.scripterOperation("ligne.remise", Json::object());
    const Json remise{
        {"session", "s-1"}, {"type", "pourcentage"}, {"valeur", 10}, {"code_promo", "BIENVENUE"}};
    struct Cas {
        const char* nom;
        essai::Panne panne;
        bool couperLesConnexions;
        size_t envois;
    };
    const Cas cas[] = {{"connexion coupée, renvoi du client HTTP", essai::Panne::Suspendre, true, 1},
                       {"réponse coupée, second essai", essai::Panne::CouperDansCorps, false, 1}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        serveur.effacerScripts();
        serveur.oublierRequetes();
        serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveur);
        const size_t appliquees = idsAppliques().size();
        const OptionsExecution code{.pin = kPinAuteur, .action = Operations::nouvelleAction()};
        serveur.scripter("POST", "/v1/operations", Script::avecPanne(c.panne).seulement(1));
        // Once the sending is applied, before its answer: the other certificate.
        QObject contexte;
        QObject::connect(&serveur, &essai::ServeurFactice::change, &contexte, [&] {
            QTimer::singleShot(0, &contexte, [&] {
                serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveurDeDemain,
                                            !c.couperLesConnexions);
            });
        });
        try {
            executer("ligne.remise", remise, code);
            ADD_FAILURE() << "aucune erreur";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.code, "horloge");
        }
        contexte.disconnect();
        EXPECT_EQ(idsEnvoyes().size(), c.envois);
        ASSERT_EQ(idsAppliques().size(), appliquees + 1);
        const std::string id = idsAppliques().back();
        std::vector<std::string> gardees;
        for (const auto& g : attendre(base->sansReponse()))
            gardees.push_back(g.idOperation);
        EXPECT_EQ(gardees, std::vector<std::string>{id});

        serveur.presenterCertificat(Cote::Serveur, essai::certificats().serveur);
        const Resultat r = executer("ligne.remise", remise, code);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.resultat, IssueOperation::acceptee);
        EXPECT_EQ(idsAppliques().size(), appliquees + 1);
        EXPECT_TRUE(attendre(base->sansReponse()).empty());
    }
}

// A discount applied and its answer lost is kept; the member's session then expires. Whether its
// own form taps again or another action sends it first, the request is refused as a whole: the
// envelope stays kept (nothing is announced as refused, the other action is not sent), and once
// the member is signed in again the form's tap gets it through under its first id.
TEST_F(OperationsTest, UneEnveloppeGardeeRefuseeEnBlocResteGardee) {
    serveur.scripterOperation("ligne.remise", Json::object());
    serveur.scripterOperation("caisse.depense", Json::object());
    const Json remise{{"session", "s-1"}, {"type", "pourcentage"}, {"valeur", 10}, {"code_promo", "BIENVENUE"}};
    const Script sessionExpiree = Script::erreur(401, "session_expiree", "Session expirée.");
    for (const bool parUneAutreAction : {false, true}) {
        SCOPED_TRACE(parUneAutreAction ? "envoyée par une autre action" : "envoyée par son formulaire");
        serveur.effacerScripts();
        serveur.oublierRequetes();
        const size_t appliquees = idsAppliques().size();
        const OptionsExecution code{.pin = kPinAuteur, .action = Operations::nouvelleAction()};
        serveur.scripter("POST", "/v1/operations", Script::avecPanne(essai::Panne::CouperAvantTete));
        EXPECT_THROW(executer("ligne.remise", remise, code), SansReponse);
        ASSERT_EQ(idsAppliques().size(), appliquees + 1);
        const std::string id = idsAppliques().back();

        std::vector<Resultat> publies;
        auto abonnement = operations->refus().ecouter([&](const Resultat& r) { publies.push_back(r); });
        serveur.scripter("POST", "/v1/operations", sessionExpiree);
        try {
            if (parUneAutreAction)
                executer("caisse.depense", Json{{"mouvement", "dep-1"}, {"montant", 500}},
                         {.pin = kPinAuteur, .action = Operations::nouvelleAction()});
            else
                executer("ligne.remise", remise, code);
            ADD_FAILURE() << "aucune erreur";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 401);
        }
        EXPECT_TRUE(publies.empty());
        ASSERT_EQ(attendre(base->sansReponse()).size(), 1u);
        EXPECT_EQ(attendre(base->sansReponse())[0].idOperation, id);

        serveur.effacerScripts();
        const Resultat r = executer("ligne.remise", remise, code);
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.resultat, IssueOperation::acceptee);
        EXPECT_EQ(idsAppliques().size(), appliquees + 1);
        EXPECT_TRUE(attendre(base->sansReponse()).empty());
    }
}
