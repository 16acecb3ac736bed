// Start-up, pairing and forgetting the pairing, against the fake venue server.
#include "etat_essai.h"

#include "etat/annonces.h"
#include "moteur/plateforme/stockage_fichier.h"
#include "noyau/coffre_systeme.h"
#include "noyau/connexion_sqlite.h"
#include "noyau/etapes.h"
#include "noyau/operations.h"
#include "noyau/seq_coffre.h"
#include "noyau/textes.h"

#include <QDir>
#include <sqlite3.h>

#include <functional>

using essai::attendre;
using essai::attendreQue;
using essai::Cote;
using essai::EtatEssai;
using essai::Script;

namespace {

class Demarrage : public EtatEssai {
protected:
    std::optional<std::string> reglage(const std::string& cle) { return attendre(base().reglage(cle)); }
    void poserReglage(const std::string& cle, const std::string& valeur) {
        attendre(base().poserReglage(cle, valeur));
    }
    // A device that never ran: a new process, no file in the data folder, an empty secure store.
    void repartirDeZero() {
        conteneur = std::make_unique<moteur::Conteneur>();
        for (const QString& f : QDir(dossier.path()).entryList(QDir::Files))
            QFile::remove(dossier.filePath(f));
        coffre->valeurs.clear();
    }
    // A configuration answer as the server gives it, cached under "configuration".
    void cacher(Json configuration = Json()) {
        Json cache = Json::object();
        cache["appareil"] = Json{{"id", "app-1"}, {"type", "caisse"}, {"nom", "Caisse 1"}};
        cache["configuration"] = configuration.is_null() ? serveur.configuration() : configuration;
        poserReglage("configuration", cache.dump());
    }
};

TEST_F(Demarrage, SansJetonOuSansCleLAppareilEstALierSansRienDemander) {
    struct Cas {
        bool jeton, cle;
    };
    for (const Cas cas : {Cas{false, false}, Cas{true, false}, Cas{false, true}}) {
        SCOPED_TRACE(std::to_string(cas.jeton) + std::to_string(cas.cle));
        coffre->valeurs.clear();
        if (cas.jeton) coffre->valeurs["jeton_appareil"] = "jeton";
        if (cas.cle) coffre->valeurs["cle_privee"] = CleAppareil::creer().enHex();
        conteneur = std::make_unique<moteur::Conteneur>();
        EXPECT_TRUE(std::holds_alternative<ALier>(demarrer()));
        EXPECT_TRUE(serveur.requetes().empty());
    }
}

TEST_F(Demarrage, UnAppareilLieEstPretAvecSaConfigurationMiseEnCache) {
    appairer("caisse");
    poserReglage("mode", "leger"); // light mode is for phones only
    EXPECT_TRUE(std::holds_alternative<Chargement>(etatAppli()));
    ASSERT_TRUE(std::holds_alternative<Pret>(demarrer()));
    EXPECT_EQ(pret().appareil.id(), "app-1");
    EXPECT_EQ(pret().appareil.type(), TypeAppareil::caisse);
    EXPECT_FALSE(pret().leger);
    EXPECT_NE(pret().operations, nullptr);
    const auto lectures = serveur.requetes("GET", "/v1/appareils/configuration");
    ASSERT_EQ(lectures.size(), 1u);
    EXPECT_EQ(lectures[0].entete("Authorization").toStdString(), "Bearer " + jeton);
    const Json cache = Json::parse(reglage("configuration").value());
    EXPECT_EQ(cache["configuration"], serveur.configuration());
    EXPECT_EQ(cache["appareil"]["id"], "app-1");
}

TEST_F(Demarrage, LeModeLegerNeVautQuePourUnTelephone) {
    appairer("telephone");
    poserReglage("mode", "leger");
    demarrer();
    EXPECT_TRUE(pret().leger);
}

TEST_F(Demarrage, ServeurEnPanneAvecCacheDemarreSurLeCacheSansLeReecrire) {
    appairer("caisse");
    Json ancienne = serveur.configuration();
    ancienne["etablissement"]["nom"] = "Ancien nom";
    cacher(ancienne);
    const std::string avant = reglage("configuration").value();
    serveur.scripter("GET", "/v1/appareils/configuration", Script::erreur(500, "panne", "Panne."));
    ASSERT_TRUE(std::holds_alternative<Pret>(demarrer()));
    EXPECT_EQ(pret().configuration.nomEtablissement(), "Ancien nom");
    EXPECT_EQ(reglage("configuration").value(), avant);

    // Without network the same holds, and the queue keeps its writes for later.
    conteneur = std::make_unique<moteur::Conteneur>();
    serveur.arreter(Cote::Serveur);
    ASSERT_TRUE(std::holds_alternative<Pret>(demarrer()));
    EXPECT_EQ(pret().configuration.nomEtablissement(), "Ancien nom");
}

TEST_F(Demarrage, SansReseauNiCacheLeDemarrageEchoueEtPeutEtreRelance) {
    appairer("caisse");
    serveur.arreter(Cote::Serveur);
    const auto* erreur = std::get_if<EnErreur>(&demarrer());
    ASSERT_NE(erreur, nullptr);
    EXPECT_EQ(erreur->message, "Connexion impossible. Vérifiez le réseau et réessayez.");

    serveur.demarrer(Cote::Serveur);
    attendre(conteneur->notifier(appliProvider).demarrer());
    EXPECT_TRUE(std::holds_alternative<Pret>(etatAppli()));
}

TEST_F(Demarrage, UnCacheIlisibleCompteCommeAucunCache) {
    appairer("caisse");
    poserReglage("configuration", R"({"appareil": {"id": "app-1"}, "configuration": 3})");
    serveur.arreter(Cote::Serveur);
    EXPECT_TRUE(std::holds_alternative<EnErreur>(demarrer()));
}

TEST_F(Demarrage, UneCleIlisibleOublieLAppairage) {
    appairer("caisse");
    coffre->valeurs["cle_privee"] = "pas-une-cle";
    EXPECT_EQ(demarrer(), EtatAppli(ALier{AppliNotifier::messageLiaisonIllisible}));
    EXPECT_TRUE(coffre->valeurs.empty());
    EXPECT_TRUE(QDir(dossier.path()).entryList({"*.file-non-partie-*"}).isEmpty());
}

// A pairing forgotten against the staff's will while operations are queued (the key unreadable, the
// venue no longer knowing the device): they can never leave under it, so they are copied whole to a
// file beside the database, readable by the user alone, before the queue is emptied, and the pairing
// screen says how many and to warn the manager.
TEST_F(Demarrage, UneLiaisonPerdueGardeACoteLesOperationsEnFile) {
    struct Cas {
        const char* nom;
        std::function<void()> perdre;
        std::string raison;
    };
    const std::vector<Cas> cas = {
        {"clé illisible", [&] { coffre->valeurs["cle_privee"] = "pas-une-cle"; },
         AppliNotifier::messageLiaisonIllisible},
        {"appareil inconnu",
         [&] {
             serveur.scripter("GET", "/v1/appareils/configuration", Script::erreur(401, "appareil_inconnu", "Non."));
         },
         AppliNotifier::messageAppareilInconnu},
        {"coffre vidé", [&] { coffre->valeurs.clear(); }, AppliNotifier::messageLiaisonDisparue},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        appairer("caisse");
        cacher();
        attendre(base().mettreEnFile("op-1", "paiement.enregistrer", R"({"id": "op-1", "montant": 3500})"));
        attendre(base().mettreEnFile("op-2", "commande.envoyer", R"({"id": "op-2"})"));
        c.perdre();
        EXPECT_EQ(demarrer(), EtatAppli(ALier{c.raison + " " + AppliNotifier::messageFileNonPartie(2, true)}));
        EXPECT_FALSE(attendre(base().premiere()));
        const QStringList copies = QDir(dossier.path()).entryList({"brasto.sqlite.file-non-partie-*.json"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        QFile copie(dossier.filePath(copies[0]));
        EXPECT_EQ(copie.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        ASSERT_TRUE(copie.open(QIODevice::ReadOnly));
        const Json lignes = decoderJson(copie.readAll().toStdString());
        ASSERT_TRUE(lignes.is_array());
        ASSERT_EQ(lignes.size(), 2u);
        EXPECT_EQ(lignes[0]["id_operation"], "op-1");
        EXPECT_EQ(lignes[0]["type"], "paiement.enregistrer");
        EXPECT_EQ(lignes[0]["enveloppe"]["montant"], 3500);
        EXPECT_EQ(lignes[1]["id_operation"], "op-2");

        serveur.effacerScripts();
        repartirDeZero();
    }
    EXPECT_EQ(AppliNotifier::messageFileNonPartie(1, false),
              "1 opération gardée sur cet appareil n’a pas pu partir et n’a pas pu être copiée : prévenez le gérant "
              "pour qu’il vérifie les ventes et les paiements.");
}

// A secure store found empty on a device whose data show a pairing (the store wiped, a reinstall
// that kept the data): the pairing screen says why, what was queued is set aside as above, and the
// device pairs again with a new code, the copy kept.
TEST_F(Demarrage, UnCoffreVideApresUneLiaisonLeDitEtLAppareilSeLieDeNouveau) {
    appairer("caisse");
    cacher();
    coffre->valeurs.clear();
    EXPECT_EQ(demarrer(), EtatAppli(ALier{AppliNotifier::messageLiaisonDisparue}));
    EXPECT_TRUE(serveur.requetes().empty());
    EXPECT_FALSE(reglage("configuration"));

    appairer("caisse");
    cacher();
    attendre(base().mettreEnFile("op-1", "commande.envoyer", R"({"id": "op-1"})"));
    coffre->valeurs.clear();
    conteneur = std::make_unique<moteur::Conteneur>();
    EXPECT_EQ(demarrer(),
              EtatAppli(ALier{std::string(AppliNotifier::messageLiaisonDisparue) + " " +
                              AppliNotifier::messageFileNonPartie(1, true)}));
    serveur.ajouterCodeLiaison("482915", "caisse");
    EXPECT_EQ(attendre(conteneur->notifier(appliProvider).lier("482915", false, "Caisse")), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    EXPECT_EQ(QDir(dossier.path()).entryList({"brasto.sqlite.file-non-partie-*.json"}, QDir::Files).size(), 1);

    // Paired again, the device starts on its new pairing and says nothing more.
    conteneur = std::make_unique<moteur::Conteneur>();
    EXPECT_TRUE(std::holds_alternative<Pret>(demarrer()));
}

// A secure-store file cut short (a power cut while it was written, a full disk) holds a key that
// cannot be read: the device forgets its pairing, says why, and can be paired again at once.
TEST_F(Demarrage, UnCoffreTronqueOublieLAppairageEtLeDit) {
    QTemporaryDir dossierCoffre;
    auto fichier = std::make_shared<CoffreSysteme>(std::make_unique<moteur::StockageFichier>(dossierCoffre.path()));
    conteneur = std::make_unique<moteur::Conteneur>();
    FabriquesServices f = *conteneur->lire(fabriquesProvider);
    f.coffre = [fichier] { return fichier; };
    poserFabriquesServices(*conteneur, f);

    const CleAppareil ancienne = CleAppareil::creer();
    attendre(fichier->ecrire("jeton_appareil", serveur.ajouterAppareil("app-1", "caisse", ancienne.publiqueSpki())));
    attendre(fichier->ecrire("cle_privee", ancienne.enHex()));
    cacher();
    QFile tronque(dossierCoffre.filePath(moteur::StockageFichier::nomFichier));
    ASSERT_TRUE(tronque.open(QIODevice::ReadWrite));
    ASSERT_TRUE(tronque.resize(tronque.size() / 2));
    tronque.close();

    EXPECT_EQ(demarrer(), EtatAppli(ALier{AppliNotifier::messageLiaisonIllisible}));
    EXPECT_TRUE(serveur.requetes().empty());
    EXPECT_FALSE(reglage("configuration"));
    EXPECT_FALSE(api().jetonAppareil());
    // The store is readable again, and empty.
    EXPECT_EQ(attendre(fichier->lire("cle_privee")), std::nullopt);

    serveur.ajouterCodeLiaison("482915", "caisse");
    EXPECT_EQ(attendre(conteneur->notifier(appliProvider).lier("482915", false, "Caisse")), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    EXPECT_TRUE(attendre(fichier->lire("jeton_appareil")).has_value());

    // A restart (a new container on the same store) finds the new pairing.
    conteneur = std::make_unique<moteur::Conteneur>();
    poserFabriquesServices(*conteneur, f);
    EXPECT_TRUE(std::holds_alternative<Pret>(demarrer()));
}

TEST_F(Demarrage, Refus401Ou403OublieLAppairageEtLaFile) {
    for (const int statut : {401, 403}) {
        SCOPED_TRACE(statut);
        appairer("caisse");
        cacher();
        attendre(base().mettreEnFile("op-1", "ticket.statut", "{}"));
        serveur.scripter("GET", "/v1/appareils/configuration",
                         Script::erreur(statut, "appareil_inconnu", "Non."));
        EXPECT_TRUE(std::holds_alternative<ALier>(demarrer()));
        EXPECT_TRUE(coffre->valeurs.empty());
        EXPECT_FALSE(reglage("configuration"));
        EXPECT_FALSE(attendre(base().premiere()));
        EXPECT_FALSE(api().jetonAppareil());
        serveur.effacerScripts();
        conteneur = std::make_unique<moteur::Conteneur>();
    }
}

TEST_F(Demarrage, UnBoitierEnCacheSertDesLaLectureDeLaConfiguration) {
    appairer("caisse");
    Json configuration = serveur.configuration();
    configuration["autorite"] = "relais";
    configuration["adresse_relais"] = serveur.boitier().adresse;
    configuration["empreinte_certificat_relais"] = serveur.boitier().empreinte;
    serveur.configuration() = configuration;
    cacher(configuration);
    ASSERT_TRUE(std::holds_alternative<Pret>(demarrer()));
    EXPECT_EQ(serveur.requetes("GET", "/v1/appareils/configuration", Cote::Relais).size(), 1u);
    EXPECT_TRUE(serveur.requetes("GET", "/v1/appareils/configuration", Cote::Serveur).empty());
    ASSERT_TRUE(api().boitier());
    EXPECT_EQ(api().boitier()->adresse, serveur.boitier().adresse);
}

TEST_F(Demarrage, UnBoitierSansHttpsNEstPasUtilise) {
    appairer("caisse");
    serveur.configuration()["autorite"] = "relais";
    serveur.configuration()["adresse_relais"] =
        "http://127.0.0.1:" + std::to_string(serveur.port(Cote::Relais));
    serveur.configuration()["empreinte_certificat_relais"] = serveur.boitier().empreinte;
    demarrer();
    EXPECT_FALSE(api().boitier());
}

// The local database of a paired device, damaged or lost between two starts.
class BasePerdue : public Demarrage {
protected:
    // A first start, then `n` operations kept on the device while the network is down.
    void demarrerEtGarder(int n, const std::string& id = "app-1") {
        appairer("caisse", id);
        ASSERT_TRUE(std::holds_alternative<Pret>(demarrer()));
        serveur.arreter(Cote::Serveur);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(operation().resultat, IssueOperation::en_file);
        serveur.demarrer(Cote::Serveur);
        ASSERT_EQ(attendre(base().premieres(100)).size(), static_cast<size_t>(n));
    }
    Resultat operation() {
        const Identite identite{pret().configuration.idEtablissement(), pret().appareil.id(), std::nullopt};
        return attendre(pret().operations->executer(identite, "ticket.statut", Json{{"ticket", "t-1"}}));
    }
    // The files closed; `abimer` changes them; a new process starts on them.
    std::shared_ptr<std::vector<Annonce>> redemarrer(const std::function<void()>& abimer) {
        conteneur = std::make_unique<moteur::Conteneur>();
        abimer();
        auto vues = suivreAnnonces();
        demarrer();
        return vues;
    }
    // The sequence number of the next operation, as the server receives it.
    int64_t numeroSuivant() {
        serveur.scripterOperation("ticket.statut", Json::object());
        const Resultat r = operation();
        EXPECT_TRUE(r.acceptee());
        for (const Json& e : serveur.operationsAppliquees())
            if (e["id"] == r.id) return e["seq_appareil"].get<int64_t>();
        return -1;
    }
    // The files set aside (without the journal files that go with them).
    QStringList ecartes() const {
        QStringList noms = QDir(dossier.path()).entryList({"brasto.sqlite.abimee-*"}, QDir::Files);
        noms.removeIf([](const QString& nom) { return nom.endsWith("-wal") || nom.endsWith("-shm"); });
        return noms;
    }
    // The closed database and its journal files removed.
    void effacerBase() {
        for (const char* suffixe : {"", "-wal", "-shm"})
            QFile::remove(QString::fromStdString(cheminBase() + suffixe));
    }
    // The closed database damaged in the page of its cached reads alone: the queue can still be
    // counted in it.
    void abimerLectures() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(cheminBase().c_str(), &db), SQLITE_OK);
        int64_t page = 0, taillePage = 0;
        for (auto [sql, valeur] : {std::pair{"SELECT rootpage FROM sqlite_master WHERE name = 'lectures'", &page},
                                   std::pair{"PRAGMA page_size", &taillePage}}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            if (sqlite3_step(st) == SQLITE_ROW) *valeur = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        ASSERT_GT(page, 1);
        QFile f(QString::fromStdString(cheminBase()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * taillePage));
        f.write(QByteArray(64, '\xff'));
    }
};

// A database file that is not a database, or cut in half after a clean close with operations
// queued: the device starts all the same, on a new file, the damaged one set aside beside it
// under a dated name, says so with what it may still hold, and numbers on above all it gave.
TEST_F(BasePerdue, UnFichierAbimeEstMisDeCoteEtLAppareilDemarreEnLeDisant) {
    struct Cas {
        const char* nom;
        std::function<void(QFile&)> abimer;
        std::optional<int64_t> enAttente;
    };
    const std::vector<Cas> cas = {
        {"remplacé par autre chose", [](QFile& f) { f.write(QByteArray(5000, 'z')); }, std::nullopt},
        {"coupé en deux", [](QFile& f) { ASSERT_TRUE(f.resize(f.size() / 2)); }, std::nullopt},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        demarrerEtGarder(3, "app-" + std::to_string(++n));
        const auto vues = redemarrer([&] {
            QFile f(QString::fromStdString(cheminBase()));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            c.abimer(f);
        });
        ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
        ASSERT_EQ(vues->size(), 1u);
        EXPECT_EQ(vues->at(0).type, TypeAnnonce::attention);
        EXPECT_EQ(vues->at(0).texte, AppliNotifier::messageBaseEcartee(c.enAttente));
        // The warning stays until it is tapped.
        avancer(std::chrono::seconds(10), std::chrono::seconds(1));
        EXPECT_EQ(annoncesDe(*conteneur).liste().size(), 1u);
        ASSERT_EQ(ecartes().size(), 1);
        EXPECT_TRUE(attendre(base().premieres(10)).empty());
        EXPECT_EQ(numeroSuivant(), SeqCoffre::bloc + 1);

        repartirDeZero();
    }
}

// The database deleted while the pairing stays (data cleared, a reinstall keeping the secure
// store): the device says that what it kept may not have left, and numbers on above all it gave.
// A start on the same file says nothing.
TEST_F(BasePerdue, UneBaseDisparueEstDiteEtLesNumerosNeReculentPas) {
    demarrerEtGarder(3);
    auto vues = redemarrer([] {});
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    EXPECT_TRUE(vues->empty());
    EXPECT_EQ(numeroSuivant(), 4);

    vues = redemarrer([&] {
        for (const char* suffixe : {"", "-wal", "-shm"})
            QFile::remove(QString::fromStdString(cheminBase() + suffixe));
    });
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    ASSERT_EQ(vues->size(), 1u);
    EXPECT_EQ(vues->at(0).type, TypeAnnonce::attention);
    EXPECT_EQ(vues->at(0).texte, AppliNotifier::messageBasePerdue);
    const int64_t apres = numeroSuivant();
    EXPECT_EQ(apres, SeqCoffre::bloc + 1);

    // Deleted again at the next start: still above.
    vues = redemarrer([&] {
        for (const char* suffixe : {"", "-wal", "-shm"})
            QFile::remove(QString::fromStdString(cheminBase() + suffixe));
    });
    ASSERT_EQ(vues->size(), 1u);
    EXPECT_GT(numeroSuivant(), apres);
}

// The database damaged while the device runs (here its schema, which every statement reads): the
// first statement that meets it tells the staff, once, to close and reopen the application, and each
// failing action says so too; the next start sets the file aside and goes on as above.
TEST_F(BasePerdue, UnFichierAbimeEnMarcheLeDitEtLeProchainDemarrageLeMetDeCote) {
    demarrerEtGarder(2);
    const int64_t avant = numeroSuivant();
    auto vues = suivreAnnonces();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(cheminBase().c_str(), &db), SQLITE_OK);
        int version = 0;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        const std::string sql = "PRAGMA writable_schema = ON; "
                                "UPDATE sqlite_master SET rootpage = 9999 WHERE name = 'file_operations'; "
                                "PRAGMA schema_version = " + std::to_string(version + 1) + ";";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    for (int i = 0; i < 2; ++i) {
        std::string texte;
        try {
            operation();
            ADD_FAILURE() << "une opération gardée dans une base abîmée";
        } catch (const BaseEndommagee&) {
            texte = texteErreur(std::current_exception());
        }
        EXPECT_EQ(texte, textes::baseAbimee);
    }
    ASSERT_TRUE(attendreQue([&] { return !vues->empty(); }));
    avancer(std::chrono::seconds(2), std::chrono::milliseconds(100));
    ASSERT_EQ(vues->size(), 1u);
    EXPECT_EQ(vues->at(0).type, TypeAnnonce::attention);
    EXPECT_EQ(vues->at(0).texte, AppliNotifier::messageBaseAbimee);

    vues = redemarrer([] {});
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    ASSERT_EQ(ecartes().size(), 1);
    ASSERT_EQ(vues->size(), 1u);
    EXPECT_EQ(vues->at(0).texte, AppliNotifier::messageBaseEcartee(std::nullopt));
    EXPECT_GT(numeroSuivant(), avant);
}

// The local data set aside or lost while the internet is down and the venue's relay box answers:
// the box is kept with the pairing in secure storage, so the device starts through it and says at
// once what became of its data.
TEST_F(BasePerdue, SansInternetLeBoitierGardeAvecLaLiaisonSertAuDemarrage) {
    struct Cas {
        const char* nom;
        std::function<void(const std::string&)> perdre;
        std::string avis;
    };
    const std::vector<Cas> cas = {
        {"fichier abîmé",
         [](const std::string& chemin) {
             QFile f(QString::fromStdString(chemin));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(5000, 'z'));
         },
         AppliNotifier::messageBaseEcartee(std::nullopt)},
        {"fichier effacé",
         [](const std::string& chemin) {
             for (const char* suffixe : {"", "-wal", "-shm"})
                 QFile::remove(QString::fromStdString(chemin + suffixe));
         },
         AppliNotifier::messageBasePerdue},
    };
    Json configuration = serveur.configuration();
    configuration["autorite"] = "relais";
    configuration["adresse_relais"] = serveur.boitier().adresse;
    configuration["empreinte_certificat_relais"] = serveur.boitier().empreinte;
    serveur.configuration() = configuration;
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        demarrerEtGarder(0, "app-" + std::to_string(++n));
        serveur.arreter(Cote::Serveur);
        const size_t parLeBoitier = serveur.requetes("GET", "/v1/appareils/configuration", Cote::Relais).size();
        const auto vues = redemarrer([&] { c.perdre(cheminBase()); });
        ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
        EXPECT_EQ(serveur.requetes("GET", "/v1/appareils/configuration", Cote::Relais).size(), parLeBoitier + 1);
        ASSERT_EQ(vues->size(), 1u);
        EXPECT_EQ(vues->at(0).texte, c.avis);
        ASSERT_TRUE(api().boitier());
        EXPECT_EQ(api().boitier()->empreinte, serveur.boitier().empreinte);

        serveur.demarrer(Cote::Serveur);
        repartirDeZero();
    }
}

// Local data lost or set aside at a start that cannot reach the venue (no network, no box, no
// cached configuration in the new file): that start ends on the error screen, a retry there too, and
// the application is closed. The next start that reaches the venue says what became of the data,
// with what they held when that could be counted; the one after it says nothing.
TEST_F(BasePerdue, UnePerteAUnDemarrageSansReseauEstDiteAuPremierQuiAboutit) {
    struct Cas {
        const char* nom;
        std::function<void()> perdre;
        std::string avis;
    };
    const std::vector<Cas> cas = {
        {"fichier effacé", [&] { effacerBase(); }, AppliNotifier::messageBasePerdue},
        {"fichier écrasé, journal retiré",
         [&] {
             QFile f(QString::fromStdString(cheminBase()));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(5000, 'z'));
             for (const char* suffixe : {"-wal", "-shm"})
                 QFile::remove(QString::fromStdString(cheminBase() + suffixe));
         },
         AppliNotifier::messageBaseEcartee(std::nullopt)},
        {"page des lectures abîmée", [&] { abimerLectures(); }, AppliNotifier::messageBaseEcartee(2)},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        demarrerEtGarder(2, "app-" + std::to_string(++n));
        serveur.arreter(Cote::Serveur);
        auto vues = redemarrer(c.perdre);
        EXPECT_EQ(etatAppli(), EtatAppli(EnErreur{AppliNotifier::messageConnexionImpossible}));
        attendre(conteneur->notifier(appliProvider).demarrer()); // "Réessayer"
        EXPECT_EQ(etatAppli(), EtatAppli(EnErreur{AppliNotifier::messageConnexionImpossible}));
        EXPECT_TRUE(vues->empty());

        serveur.demarrer(Cote::Serveur);
        vues = redemarrer([] {});
        ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
        ASSERT_EQ(vues->size(), 1u);
        EXPECT_EQ(vues->at(0).type, TypeAnnonce::attention);
        EXPECT_EQ(vues->at(0).texte, c.avis);
        avancer(std::chrono::seconds(10), std::chrono::seconds(1));
        EXPECT_EQ(annoncesDe(*conteneur).liste().size(), 1u);

        vues = redemarrer([] {});
        ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
        EXPECT_TRUE(vues->empty());
        EXPECT_FALSE(coffre->valeurs.contains(AppliNotifier::cleAvisBase));

        repartirDeZero();
    }
}

// A notice not shown yet is not lost to a second loss before a start succeeds (each loss says its
// own), nor to the pairing forgotten by the venue and made again: the device shows them, oldest
// first, once it is ready on its new pairing.
TEST_F(BasePerdue, UnAvisEnAttenteSurvitAUneAutrePerteEtAUneNouvelleLiaison) {
    demarrerEtGarder(2);
    serveur.arreter(Cote::Serveur);
    redemarrer([&] { abimerLectures(); });
    EXPECT_TRUE(std::holds_alternative<EnErreur>(etatAppli()));
    redemarrer([&] { effacerBase(); });
    EXPECT_TRUE(std::holds_alternative<EnErreur>(etatAppli()));

    serveur.demarrer(Cote::Serveur);
    serveur.scripter("GET", "/v1/appareils/configuration", Script::erreur(401, "appareil_inconnu", "Non."));
    auto vues = redemarrer([] {});
    EXPECT_EQ(etatAppli(), EtatAppli(ALier{}));
    serveur.effacerScripts();
    serveur.ajouterCodeLiaison("482915", "caisse");
    EXPECT_EQ(attendre(conteneur->notifier(appliProvider).lier("482915", false, "Caisse")), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    ASSERT_EQ(vues->size(), 1u);
    EXPECT_EQ(vues->at(0).texte,
              AppliNotifier::messageBaseEcartee(2) + " " + AppliNotifier::messageBasePerdue);

    vues = redemarrer([] {});
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    EXPECT_TRUE(vues->empty());
}

// A start cut at any point after the local data were found lost or set aside: once the damaged file
// is renamed (before the new one is made), once the new file is made, once the notice is kept, once
// the numbers are taken up above their bound (the start ends there as at a kill: nothing after that
// step runs). The next start that reaches ready tells the loss once, what the file held counted, and
// numbers go on above all the device gave.
TEST_F(BasePerdue, UnDemarrageCoupeApresUnePerteLaDitAuSuivantEtLesNumerosNeReculentPas) {
    struct Perte {
        const char* nom;
        std::function<void()> perdre;
        std::string avis;
        int ecartes;
        std::vector<const char*> etapes;
    };
    const std::vector<Perte> pertes = {
        {"fichier effacé",
         [&] { effacerBase(); },
         AppliNotifier::messageBasePerdue,
         0,
         {"demarrage.ouverture", "demarrage.avis", "demarrage.numeros"}},
        {"fichier mis de côté",
         [&] { abimerLectures(); },
         AppliNotifier::messageBaseEcartee(2),
         1,
         {"base.mise-de-cote", "demarrage.ouverture", "demarrage.avis", "demarrage.numeros"}},
    };
    int n = 0;
    for (const Perte& perte : pertes) {
        for (const char* etape : perte.etapes) {
            SCOPED_TRACE(std::string(perte.nom) + ", arrêté après " + etape);
            demarrerEtGarder(2, "app-" + std::to_string(++n));
            etapes::poserArret([etape](std::string_view atteinte) {
                if (atteinte == etape) throw std::runtime_error("arrêt");
            });
            auto vues = redemarrer(perte.perdre);
            etapes::poserArret(nullptr);
            EXPECT_TRUE(std::holds_alternative<EnErreur>(etatAppli()));
            EXPECT_TRUE(vues->empty());

            vues = redemarrer([] {});
            ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
            EXPECT_EQ(vues->size(), 1u);
            if (!vues->empty()) {
                EXPECT_EQ(vues->at(0).texte, perte.avis);
            }
            EXPECT_EQ(numeroSuivant(), SeqCoffre::bloc + 1);
            EXPECT_EQ(ecartes().size(), perte.ecartes);
            EXPECT_FALSE(QFile::exists(QString::fromStdString(cheminBase() + ".mise-de-cote")));

            vues = redemarrer([] {});
            ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
            EXPECT_TRUE(vues->empty());
            EXPECT_EQ(numeroSuivant(), SeqCoffre::bloc + 2);
            repartirDeZero();
        }
    }
}

// A notice still waiting in secure storage (its erase failed after the start that showed it) is
// shown by the next start that reaches ready, from the cached configuration too, and goes then.
TEST_F(BasePerdue, UnAvisEnAttenteEstDitUneFoisParUnDemarrageSurLeCache) {
    demarrerEtGarder(0);
    coffre->valeurs[AppliNotifier::cleAvisBase] = Json::array({AppliNotifier::messageBasePerdue}).dump();
    serveur.arreter(Cote::Serveur);
    auto vues = redemarrer([] {});
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    ASSERT_EQ(vues->size(), 1u);
    EXPECT_EQ(vues->at(0).texte, AppliNotifier::messageBasePerdue);
    EXPECT_FALSE(coffre->valeurs.contains(AppliNotifier::cleAvisBase));
    vues = redemarrer([] {});
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    EXPECT_TRUE(vues->empty());
}

// The write-ahead log spoiled by a kill while all the file held was in it: the device says its data
// were damaged and set aside (with the log as it was), not that they were deleted.
TEST_F(BasePerdue, UnJournalAbimeApresUnArretBrutalEstDitCommeUnFichierAbime) {
    demarrerEtGarder(3);
    QByteArray fichier, journal;
    {
        QFile f(QString::fromStdString(cheminBase()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        fichier = f.readAll();
        QFile j(QString::fromStdString(cheminBase() + "-wal"));
        ASSERT_TRUE(j.open(QIODevice::ReadOnly));
        journal = j.readAll();
    }
    ASSERT_GT(journal.size(), 32);
    journal.replace(16, 4, QByteArray(4, '\xff'));
    const auto vues = redemarrer([&] {
        QFile::remove(QString::fromStdString(cheminBase() + "-shm"));
        for (const auto& [suffixe, octets] : {std::pair{"", fichier}, std::pair{"-wal", journal}}) {
            QFile f(QString::fromStdString(cheminBase() + suffixe));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(octets);
        }
    });
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    ASSERT_EQ(vues->size(), 1u);
    EXPECT_EQ(vues->at(0).texte, AppliNotifier::messageBaseEcartee(std::nullopt));
    ASSERT_EQ(ecartes().size(), 1);
    QFile garde(dossier.filePath(ecartes()[0] + "-wal"));
    ASSERT_TRUE(garde.open(QIODevice::ReadOnly));
    EXPECT_EQ(garde.readAll(), journal);
    EXPECT_EQ(numeroSuivant(), SeqCoffre::bloc + 1);
}

// A database that can be neither opened nor set aside: the error screen says in plain words that
// the storage is at fault, at each retry. Something in the file's place is moved aside at once.
TEST_F(BasePerdue, UnFichierQuiNePeutSOuvrirEstMisDeCoteOuLeStockageEstMisEnCause) {
    demarrerEtGarder(0);
    auto vues = redemarrer([&] {
        for (const char* suffixe : {"", "-wal", "-shm"})
            QFile::remove(QString::fromStdString(cheminBase() + suffixe));
        QDir(dossier.path()).mkpath("brasto.sqlite");
    });
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    ASSERT_EQ(vues->size(), 1u);
    EXPECT_EQ(vues->at(0).texte, AppliNotifier::messageBaseEcartee(std::nullopt));

    // The folder the file lies in cannot be written: nothing can be moved.
    conteneur = std::make_unique<moteur::Conteneur>();
    FabriquesServices f = *conteneur->lire(fabriquesProvider);
    const QString fichier = dossier.filePath("fichier");
    {
        QFile bloque(fichier);
        ASSERT_TRUE(bloque.open(QIODevice::WriteOnly));
    }
    f.base = [fichier] { return std::make_shared<BaseLocale>((fichier + "/brasto.sqlite").toStdString()); };
    poserFabriquesServices(*conteneur, f);
    EXPECT_EQ(demarrer(), EtatAppli(EnErreur{AppliNotifier::messageStockageEnDefaut}));
    attendre(conteneur->notifier(appliProvider).demarrer()); // "Réessayer"
    EXPECT_EQ(etatAppli(), EtatAppli(EnErreur{AppliNotifier::messageStockageEnDefaut}));
}

// The bound of the numbers goes ahead of them in secure storage, a block at a time, not at each one.
TEST_F(BasePerdue, LaBorneDesNumerosAvanceParBlocs) {
    demarrerEtGarder(0);
    EXPECT_EQ(coffre->valeurs.at(SeqCoffre::cle), std::to_string(SeqCoffre::bloc));
    attendre(base().reglerOuverture(SeqCoffre::bloc / 2 - 1));
    numeroSuivant(); // bloc / 2: the bound is still far enough ahead
    EXPECT_EQ(coffre->valeurs.at(SeqCoffre::cle), std::to_string(SeqCoffre::bloc));
    numeroSuivant();
    EXPECT_TRUE(attendreQue([&] { return coffre->valeurs.at(SeqCoffre::cle) == std::to_string(SeqCoffre::bloc / 2 + 1 + SeqCoffre::bloc); }));
}

class Liaison : public Demarrage {
protected:
    Liaison() {
        demarrer(); // nothing stored: ALier
    }
    std::optional<std::string> lier(std::string code, bool leger = false, std::string nom = "Caisse du bar") {
        return attendre(conteneur->notifier(appliProvider).lier(std::move(code), leger, std::move(nom)));
    }
};

TEST_F(Liaison, UnCodeMalFormeEstRefuseSansRequete) {
    for (const char* code : {"12345", " 123456", "1234567", "12a456", "", "123456\n"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(lier(code), "Le code a 6 chiffres.");
    }
    EXPECT_TRUE(serveur.requetes().empty());
    EXPECT_TRUE(std::holds_alternative<ALier>(etatAppli()));
}

TEST_F(Liaison, LesRefusDuServeurDonnentLeurTexte) {
    struct Cas {
        int statut;
        const char* attendu;
    };
    for (const Cas cas :
         {Cas{410, "Code expiré ou déjà utilisé. Demandez-en un nouveau dans l’espace patron."},
          Cas{429, "Trop d’essais : réessayez dans 10 minutes."}, Cas{400, "Message du serveur."}}) {
        SCOPED_TRACE(cas.statut);
        serveur.scripter("POST", "/v1/appareils/lier",
                         Script::erreur(cas.statut, "refus", "Message du serveur."));
        EXPECT_EQ(lier("123456"), cas.attendu);
    }
    serveur.arreter(Cote::Serveur);
    EXPECT_EQ(lier("123456"), "Connexion impossible. Vérifiez votre réseau et réessayez.");
    EXPECT_TRUE(std::holds_alternative<ALier>(etatAppli()));
    EXPECT_TRUE(coffre->valeurs.empty());
}

TEST_F(Liaison, UnCodeValideLieLAppareilEtGardeSesSecretsDansLeCoffre) {
    serveur.ajouterCodeLiaison("482915", "telephone");
    poserReglage("ancien", "x");
    EXPECT_EQ(lier("482915", true, "  Téléphone d’Awa "), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<Pret>(etatAppli()));
    EXPECT_TRUE(pret().leger);
    EXPECT_EQ(pret().appareil.type(), TypeAppareil::telephone);

    const auto envois = serveur.requetes("POST", "/v1/appareils/lier");
    ASSERT_EQ(envois.size(), 1u);
    const Json corps = envois[0].json();
    EXPECT_EQ(corps["nom"], "Téléphone d’Awa");
    EXPECT_EQ(corps["plateforme"], "windows");
    EXPECT_EQ(corps["version_appli"], "1.0.0");
    EXPECT_FALSE(envois[0].aEntete("Authorization"));

    // The database was emptied, then holds the mode and the configuration; the secrets are in the
    // secure storage only.
    EXPECT_FALSE(reglage("ancien"));
    EXPECT_EQ(reglage("mode"), "leger");
    EXPECT_TRUE(reglage("configuration"));
    const std::string jetonAppareil = coffre->valeurs.at("jeton_appareil");
    const std::string cleHex = coffre->valeurs.at("cle_privee");
    EXPECT_EQ(CleAppareil::depuisHex(cleHex).publiqueSpki(), corps["cle_publique"]);
    EXPECT_EQ(api().jetonAppareil(), jetonAppareil);
    const QByteArray octets = octetsBase();
    ASSERT_FALSE(octets.isEmpty());
    EXPECT_FALSE(octets.contains(QByteArray::fromStdString(jetonAppareil)));
    EXPECT_FALSE(octets.contains(QByteArray::fromStdString(cleHex)));
}

TEST_F(Liaison, UnNomVideDevientLeNomParDefaut) {
    serveur.ajouterCodeLiaison("111111");
    EXPECT_EQ(lier("111111", false, "   "), std::nullopt);
    EXPECT_EQ(serveur.requetes("POST", "/v1/appareils/lier")[0].json()["nom"], "Appareil de l’équipe");
}

TEST_F(Liaison, UneReponseIncompleteNEcritRien) {
    poserReglage("ancien", "x");
    serveur.scripter("POST", "/v1/appareils/lier",
                     Script::json(200, Json{{"appareil", Json{{"id", "a"}, {"type", "caisse"}}}}));
    EXPECT_EQ(lier("123456"), "Une erreur est survenue.");
    EXPECT_TRUE(std::holds_alternative<ALier>(etatAppli()));
    EXPECT_EQ(reglage("ancien"), "x");
    EXPECT_TRUE(coffre->valeurs.empty());
}

TEST_F(Liaison, OublierRevientALier) {
    serveur.ajouterCodeLiaison("222222");
    ASSERT_EQ(lier("222222"), std::nullopt);
    attendre(conteneur->notifier(appliProvider).oublier());
    EXPECT_TRUE(std::holds_alternative<ALier>(etatAppli()));
    EXPECT_TRUE(coffre->valeurs.empty());
    EXPECT_FALSE(reglage("configuration"));
    EXPECT_FALSE(api().jetonAppareil());
}

} // namespace
