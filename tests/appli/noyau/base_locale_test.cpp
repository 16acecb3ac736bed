#include "noyau/base_locale.h"

#include "commun/attendre.h"
#include "commun/horloge_essai.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

using essai::attendre;

namespace {

// A second, direct connection to the same file, to look at what the database really holds.
class Brut {
public:
    explicit Brut(const std::string& chemin) { sqlite3_open(chemin.c_str(), &m_db); }
    ~Brut() { sqlite3_close(m_db); }
    std::vector<std::vector<std::string>> lignes(const std::string& sql) {
        std::vector<std::vector<std::string>> resultat;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> ligne;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = sqlite3_column_text(st, c);
                ligne.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            resultat.push_back(ligne);
        }
        sqlite3_finalize(st);
        return resultat;
    }
    void executer(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

class BaseLocaleTest : public ::testing::Test {
protected:
    std::string chemin() const { return dossier.filePath("sous-dossier/brasto.sqlite").toStdString(); }
    QTemporaryDir dossier;
    std::unique_ptr<BaseLocale> base = std::make_unique<BaseLocale>(chemin());
};

int64_t secondesMaintenant() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

TEST_F(BaseLocaleTest, SchemaVersionQuatreEtCinqTablesDansLOrdre) {
    EXPECT_EQ(attendre(base->reglage("mode")), std::nullopt); // first statement: opens and creates
    Brut brut(chemin());
    EXPECT_EQ(brut.lignes("PRAGMA user_version")[0][0], "4");
    EXPECT_EQ(brut.lignes("PRAGMA journal_mode")[0][0], "wal");
    EXPECT_EQ(brut.lignes("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                          "ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{
                  {"file_operations"},
                  {"lectures"},
                  {"reglages"},
                  {"file_operations_ecartees"},
                  {"operations_sans_reponse"}}));
    // name, type, not null, default, primary key
    const auto colonnes = [&](const std::string& table) {
        auto lignes = brut.lignes("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" +
                                  table + "')");
        return lignes;
    };
    EXPECT_EQ(colonnes("file_operations"), (std::vector<std::vector<std::string>>{
                                               {"numero", "INTEGER", "1", "NULL", "1"},
                                               {"id_operation", "TEXT", "1", "NULL", "0"},
                                               {"type", "TEXT", "1", "NULL", "0"},
                                               {"enveloppe", "TEXT", "1", "NULL", "0"},
                                               {"ajoutee_le", "INTEGER", "1", "NULL", "0"},
                                               {"essais", "INTEGER", "1", "0", "0"},
                                               {"derniere_erreur", "TEXT", "0", "NULL", "0"},
                                           }));
    EXPECT_EQ(colonnes("lectures"), (std::vector<std::vector<std::string>>{
                                        {"chemin", "TEXT", "1", "NULL", "1"},
                                        {"contenu", "TEXT", "1", "NULL", "0"},
                                        {"lue_le", "INTEGER", "1", "NULL", "0"},
                                    }));
    EXPECT_EQ(colonnes("reglages"), (std::vector<std::vector<std::string>>{
                                        {"cle", "TEXT", "1", "NULL", "1"},
                                        {"valeur", "TEXT", "1", "NULL", "0"},
                                    }));
    // Set-aside rows keep every value as it was found: no column type converts it.
    EXPECT_EQ(colonnes("file_operations_ecartees"), (std::vector<std::vector<std::string>>{
                                                        {"numero", "INTEGER", "1", "NULL", "1"},
                                                        {"id_operation", "", "0", "NULL", "0"},
                                                        {"type", "", "0", "NULL", "0"},
                                                        {"enveloppe", "", "0", "NULL", "0"},
                                                        {"ajoutee_le", "", "0", "NULL", "0"},
                                                        {"essais", "", "0", "NULL", "0"},
                                                        {"derniere_erreur", "", "0", "NULL", "0"},
                                                        {"ecartee_le", "INTEGER", "1", "NULL", "0"},
                                                    }));
    EXPECT_EQ(brut.lignes("SELECT \"unique\" FROM pragma_index_list('file_operations')"),
              (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_NE(brut.lignes("SELECT sql FROM sqlite_master WHERE name = 'file_operations'")[0][0].find(
                  "AUTOINCREMENT"),
              std::string::npos);
#ifndef _WIN32
    ASSERT_NE(sqlite3_temp_directory, nullptr);
    EXPECT_EQ(std::string(sqlite3_temp_directory),
              QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString());
#endif

    // Opening an existing file keeps its data and creates nothing twice.
    attendre(base->poserReglage("mode", "leger"));
    base = std::make_unique<BaseLocale>(chemin());
    EXPECT_EQ(attendre(base->reglage("mode")), "leger");
}

// A file of the first version gets the later tables and keeps its queue.
TEST_F(BaseLocaleTest, UnFichierDeLaPremiereVersionEstMisAJour) {
    base.reset();
    QDir().mkpath(QFileInfo(QString::fromStdString(chemin())).absolutePath());
    {
        Brut ancien(chemin());
        ancien.executer(
            "CREATE TABLE file_operations (numero INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
            "id_operation TEXT NOT NULL UNIQUE, type TEXT NOT NULL, enveloppe TEXT NOT NULL, "
            "ajoutee_le INTEGER NOT NULL, essais INTEGER NOT NULL DEFAULT 0, derniere_erreur TEXT NULL);"
            "CREATE TABLE lectures (chemin TEXT NOT NULL PRIMARY KEY, contenu TEXT NOT NULL, "
            "lue_le INTEGER NOT NULL);"
            "CREATE TABLE reglages (cle TEXT NOT NULL PRIMARY KEY, valeur TEXT NOT NULL);"
            "INSERT INTO file_operations (id_operation, type, enveloppe, ajoutee_le) "
            "VALUES ('a', 't', '{}', 0);"
            "PRAGMA user_version = 1;");
    }
    base = std::make_unique<BaseLocale>(chemin());
    EXPECT_EQ(attendre(base->premiere())->idOperation, "a");
    EXPECT_TRUE(attendre(base->ecartees()).empty());
    EXPECT_TRUE(attendre(base->sansReponse()).empty());
    EXPECT_EQ(Brut(chemin()).lignes("PRAGMA user_version")[0][0], "4");
}

// The file holds signed operations and cached reads: nobody but its owner reads it, nor its logs.
TEST_F(BaseLocaleTest, FichiersLisiblesParLeSeulProprietaire) {
#ifdef _WIN32
    GTEST_SKIP() << "modes POSIX";
#else
    const auto modes = [&] {
        std::vector<std::pair<std::string, QFileDevice::Permissions>> vus;
        for (const QFileInfo& f : QDir(QFileInfo(QString::fromStdString(chemin())).absolutePath())
                                      .entryInfoList(QDir::Files | QDir::Hidden))
            vus.emplace_back(f.fileName().toStdString(), f.permissions());
        return vus;
    };
    const auto proprietaire =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    attendre(base->mettreEnFile("a", "t", "{}"));
    auto vus = modes();
    std::vector<std::string> noms;
    for (const auto& [nom, permissions] : vus) {
        noms.push_back(nom);
        EXPECT_EQ(permissions, proprietaire) << nom;
    }
    EXPECT_EQ(noms, (std::vector<std::string>{"brasto.sqlite", "brasto.sqlite-shm", "brasto.sqlite-wal"}));

    // A file made readable by others (by an earlier version) is closed to them at the next start.
    base.reset();
    QFile::setPermissions(QString::fromStdString(chemin()),
                          proprietaire | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    base = std::make_unique<BaseLocale>(chemin());
    EXPECT_EQ(attendre(base->premiere())->idOperation, "a");
    for (const auto& [nom, permissions] : modes())
        EXPECT_EQ(permissions, proprietaire) << nom;
#endif
}

TEST_F(BaseLocaleTest, LecturesEtReglages) {
    EXPECT_EQ(attendre(base->lecture("/equipe/membres")), std::nullopt);
    const int64_t avant = secondesMaintenant();
    attendre(base->garderLecture("/equipe/membres", "[1]"));
    attendre(base->garderLecture("/equipe/membres", "[1,2]"));
    attendre(base->garderLecture("/salle?zone=1", "{}"));
    const auto lue = attendre(base->lecture("/equipe/membres"));
    ASSERT_TRUE(lue);
    EXPECT_EQ(lue->contenu, "[1,2]");
    EXPECT_GE(lue->lueLe.time_since_epoch().count(), avant);
    EXPECT_LE(lue->lueLe.time_since_epoch().count(), secondesMaintenant());
    EXPECT_EQ(Brut(chemin()).lignes("SELECT COUNT(*) FROM lectures")[0][0], "2");

    EXPECT_EQ(attendre(base->reglage("inconnu")), std::nullopt);
    attendre(base->poserReglage("mode", "normal"));
    attendre(base->poserReglage("mode", "leger"));
    EXPECT_EQ(attendre(base->reglage("mode")), "leger");
    attendre(base->poserReglage("points_en_attente", "[]"));
    attendre(base->retirerReglage("points_en_attente"));
    attendre(base->retirerReglage("jamais_pose"));
    EXPECT_EQ(attendre(base->reglage("points_en_attente")), std::nullopt);

    // Values are bound, never spliced into the statement.
    const std::string piege = "x'); DROP TABLE reglages; --";
    attendre(base->poserReglage(piege, piege));
    EXPECT_EQ(attendre(base->reglage(piege)), piege);
    EXPECT_EQ(attendre(base->reglage("mode")), "leger");
}

TEST_F(BaseLocaleTest, FileDOperations) {
    EXPECT_EQ(attendre(base->premiere()), std::nullopt);
    attendre(base->mettreEnFile("a", "ticket.statut", "{\"premiere\":1}"));
    attendre(base->mettreEnFile("a", "autre.type", "{\"seconde\":2}"));
    auto tete = attendre(base->premiere());
    ASSERT_TRUE(tete);
    EXPECT_EQ(tete->numero, 1);
    EXPECT_EQ(tete->type, "ticket.statut");
    EXPECT_EQ(tete->enveloppe, "{\"premiere\":1}");
    EXPECT_EQ(tete->essais, 0);
    EXPECT_EQ(tete->derniereErreur, std::nullopt);

    attendre(base->noterEssai("a", "reseau"));
    attendre(base->noterEssai("a", "serveur_indisponible"));
    attendre(base->noterEssai("inconnue", "reseau"));
    tete = attendre(base->premiere());
    EXPECT_EQ(tete->essais, 2);
    EXPECT_EQ(tete->derniereErreur, "serveur_indisponible");

    // Three rows left out of nine: the oldest is the head, then the next. Numbers are never reused.
    attendre(base->retirer("a"));
    for (int i = 2; i <= 9; ++i)
        attendre(base->mettreEnFile("op" + std::to_string(i), "t", "{}"));
    for (int i : {2, 3, 5, 6, 8})
        attendre(base->retirer("op" + std::to_string(i)));
    const auto quatre = attendre(base->premiere());
    EXPECT_EQ(quatre->idOperation, "op4");
    attendre(base->retirer("op4"));
    const auto sept = attendre(base->premiere());
    EXPECT_EQ(sept->idOperation, "op7");
    EXPECT_EQ(sept->numero, quatre->numero + 3);
    attendre(base->retirer("op7"));
    attendre(base->retirer("op9"));
    attendre(base->mettreEnFile("op10", "t", "{}"));
    EXPECT_EQ(attendre(base->premiere())->numero, sept->numero + 3);
}

// A kept envelope whose answer came leaves the unanswered ones and stays, found by its action's key;
// only the newest answered rows stay, and a row still without an answer is never dropped for them.
TEST_F(BaseLocaleTest, EnvoisSansReponseEtReponsesGardees) {
    attendre(base->garderSansReponse({"action-attente", "op-attente", "{}"}));
    for (int i = 1; i <= 70; ++i) {
        const std::string n = std::to_string(i);
        attendre(base->garderSansReponse({"action-" + n, "op-" + n, "{}"}));
        attendre(base->noterReponse("op-" + n, "{\"id\":\"op-" + n + "\"}"));
    }
    EXPECT_EQ(attendre(base->sansReponse()), (std::vector<EnvoiSansReponse>{{"action-attente", "op-attente", "{}"}}));
    for (const auto& [i, gardee] : std::vector<std::pair<int, bool>>{{1, false}, {6, false}, {7, true}, {70, true}})
        EXPECT_EQ(attendre(base->reponseGardee("action-" + std::to_string(i))).has_value(), gardee) << i;
    EXPECT_EQ(attendre(base->reponseGardee("action-70")), "{\"id\":\"op-70\"}");
    EXPECT_EQ(attendre(base->reponseGardee("action-attente")), std::nullopt);
    EXPECT_EQ(Brut(chemin()).lignes("SELECT count(*) FROM operations_sans_reponse")[0][0], "65");
}

// A row that cannot be read back leaves the queue whole, whatever its values hold.
TEST_F(BaseLocaleTest, UneLigneMiseDeCoteEntiere) {
    std::vector<int64_t> tailles;
    auto abonnement = base->tailleFile([&](int64_t n) { tailles.push_back(n); });
    attendre(base->mettreEnFile("a", "t", "{}"));
    attendre(base->mettreEnFile("b", "t", "{}"));
    attendre(base->noterEssai("a", "reseau"));
    Brut(chemin()).executer("UPDATE file_operations SET enveloppe = X'FF00FE' WHERE id_operation = 'a'");

    const auto a = attendre(base->premiere());
    EXPECT_TRUE(attendre(base->ecarter(a->numero)));
    EXPECT_FALSE(attendre(base->ecarter(a->numero)));
    EXPECT_EQ(attendre(base->premiere())->idOperation, "b");
    const auto ecartees = attendre(base->ecartees());
    ASSERT_EQ(ecartees.size(), 1u);
    EXPECT_EQ(ecartees[0], *a);
    EXPECT_EQ(
        Brut(chemin()).lignes("SELECT typeof(enveloppe), hex(enveloppe), typeof(essais), ecartee_le > 0 "
                              "FROM file_operations_ecartees")[0],
        (std::vector<std::string>{"blob", "FF00FE", "integer", "1"}));
    ASSERT_TRUE(essai::attendreQue([&] { return tailles.size() == 5; }));
    EXPECT_EQ(tailles, (std::vector<int64_t>{0, 1, 2, 2, 1}));

    attendre(base->toutEffacer());
    EXPECT_TRUE(attendre(base->ecartees()).empty());
}

TEST_F(BaseLocaleTest, TailleFileAnnonceeAussitotPuisAChaqueChangement) {
    attendre(base->mettreEnFile("a", "t", "{}"));
    std::vector<int64_t> tailles;
    auto abonnement = base->tailleFile([&](int64_t n) { tailles.push_back(n); });
    ASSERT_TRUE(essai::attendreQue([&] { return tailles.size() == 1; }));
    EXPECT_EQ(tailles, (std::vector<int64_t>{1}));

    attendre(base->mettreEnFile("b", "t", "{}"));
    attendre(base->noterEssai("b", "reseau"));
    attendre(base->retirer("a"));
    attendre(base->poserReglage("mode", "leger")); // not a change of the queue
    attendre(base->toutEffacer());
    ASSERT_TRUE(essai::attendreQue([&] { return tailles.size() == 5; }));
    EXPECT_EQ(tailles, (std::vector<int64_t>{1, 2, 2, 1, 0}));

    // A row written by another connection is counted too.
    Brut(chemin()).executer("INSERT INTO file_operations (id_operation, type, enveloppe, ajoutee_le) "
                            "VALUES ('autre', 't', '{}', 0)");
    attendre(base->mettreEnFile("c", "t", "{}"));
    ASSERT_TRUE(essai::attendreQue([&] { return tailles.size() == 6; }));
    EXPECT_EQ(tailles.back(), 2);

    abonnement.annuler();
    attendre(base->mettreEnFile("d", "t", "{}"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tailles.size(), 6u);

    // A subscription may outlive the database.
    auto tardif = base->tailleFile([](int64_t) {});
    base.reset();
    QCoreApplication::processEvents();
}

TEST_F(BaseLocaleTest, NumerosDeSequence) {
    EXPECT_EQ(attendre(base->prochainSeq()), 1);
    EXPECT_EQ(attendre(base->prochainSeq()), 2);
    EXPECT_EQ(attendre(base->reglage("seq_appareil")), "2");

    // Issued together, each call gets its own number.
    std::vector<QCoro::Task<int64_t>> taches;
    for (int i = 0; i < 20; ++i)
        taches.push_back(base->prochainSeq());
    std::unordered_set<int64_t> vus;
    for (auto& t : taches)
        vus.insert(attendre(std::move(t)));
    EXPECT_EQ(vus.size(), 20u);
    EXPECT_EQ(*std::min_element(vus.begin(), vus.end()), 3);
    EXPECT_EQ(attendre(base->reglage("seq_appareil")), "22");

    attendre(base->mettreEnFile("a", "t", "{}"));
    attendre(base->garderLecture("/salle", "{}"));
    attendre(base->toutEffacer());
    EXPECT_EQ(attendre(base->premiere()), std::nullopt);
    EXPECT_EQ(attendre(base->lecture("/salle")), std::nullopt);
    EXPECT_EQ(attendre(base->prochainSeq()), 1);
}

// A queued entry is made with the next number and written with it: issued together, each entry
// gets its own number, in the order of the calls, and the stored number is the last one given.
// An entry that cannot be made spends its number and queues nothing; a stored number that cannot
// be read fails before anything is made.
TEST_F(BaseLocaleTest, NumeroDonneEtEcritAvecSaLigne) {
    const auto entree = [](std::string id) {
        return [id](int64_t seq) { return EntreeFile{id, "t", "{\"seq\":" + std::to_string(seq) + "}"}; };
    };
    EXPECT_EQ(attendre(base->prochainSeq()), 1);
    std::vector<QCoro::Task<int64_t>> ecritures;
    for (const char* id : {"a", "b", "c"})
        ecritures.push_back(base->mettreEnFileNumerotee(entree(id)));
    int64_t attendu = 2;
    for (auto& e : ecritures)
        EXPECT_EQ(attendre(std::move(e)), attendu++);
    EXPECT_EQ(Brut(chemin()).lignes("SELECT id_operation, enveloppe FROM file_operations ORDER BY numero"),
              (std::vector<std::vector<std::string>>{{"a", "{\"seq\":2}"}, {"b", "{\"seq\":3}"}, {"c", "{\"seq\":4}"}}));
    EXPECT_EQ(attendre(base->reglage("seq_appareil")), "4");

    EXPECT_THROW(attendre(base->mettreEnFileNumerotee(
                     [](int64_t) -> EntreeFile { throw std::invalid_argument("Nombre à virgule interdit"); })),
                 std::invalid_argument);
    EXPECT_EQ(attendre(base->reglage("seq_appareil")), "5");
    EXPECT_EQ(attendre(base->prochainSeq()), 6);
    attendre(base->mettreEnFileNumerotee(entree("d")));
    EXPECT_EQ(attendre(base->premieres(10)).back().enveloppe, "{\"seq\":7}");

    attendre(base->poserReglage("seq_appareil", "abc"));
    auto fabrique = std::make_shared<std::atomic<bool>>(false);
    EXPECT_THROW(attendre(base->mettreEnFileNumerotee([fabrique](int64_t) {
                     *fabrique = true;
                     return EntreeFile{"e", "t", "{}"};
                 })),
                 ErreurBase);
    EXPECT_FALSE(*fabrique);
    EXPECT_EQ(attendre(base->premieres(10)).size(), 4u);
    EXPECT_EQ(attendre(base->reglage("seq_appareil")), "abc");
}

// Rows are dated by the application clock as it reads when the statement is issued: a test's
// virtual time dates them, and moving the clock before the statement runs changes nothing.
TEST_F(BaseLocaleTest, LignesDateesParLHorlogeAuMomentDeLAppel) {
    using namespace std::chrono;
    const sys_seconds t1 = sys_days(year(2024) / 2 / 29) + 23h + 59min + 58s;
    const sys_seconds t2 = sys_days(year(2031) / 7 / 1) + 6h;
    essai::HorlogeA horloge(t1 + 700ms);
    auto lecture = base->garderLecture("/salle", "{}");
    auto simple = base->mettreEnFile("a", "t", "{}");
    auto numerotee = base->mettreEnFileNumerotee([](int64_t) { return EntreeFile{"b", "t", "{}"}; });
    horloge.regler(t2);
    attendre(std::move(lecture));
    attendre(std::move(simple));
    attendre(std::move(numerotee));
    EXPECT_EQ(attendre(base->lecture("/salle"))->lueLe, t1);
    const auto lignes = attendre(base->premieres(2));
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].ajouteeLe, t1);
    EXPECT_EQ(lignes[1].ajouteeLe, t1);

    EXPECT_TRUE(attendre(base->ecarter(lignes[0].numero)));
    EXPECT_EQ(Brut(chemin()).lignes("SELECT ajoutee_le, ecartee_le FROM file_operations_ecartees")[0],
              (std::vector<std::string>{std::to_string(t1.time_since_epoch().count()),
                                        std::to_string(t2.time_since_epoch().count())}));
}

// A wait still under way when the database is closed ends with its value, at the next turn of the
// event loop: closing finishes the statements already issued.
TEST_F(BaseLocaleTest, UneAttenteSurvitALaFermeture) {
    attendre(base->poserReglage("mode", "leger"));
    auto lecture = base->reglage("mode");
    auto ecriture = base->mettreEnFile("a", "t", "{}");
    base.reset();
    EXPECT_EQ(attendre(std::move(lecture), 2000), "leger");
    attendre(std::move(ecriture), 2000);
    EXPECT_EQ(Brut(chemin()).lignes("SELECT id_operation FROM file_operations")[0][0], "a");
}

TEST_F(BaseLocaleTest, NumeroDeSequenceIllisibleFaitEchouerSansRienEcrire) {
    for (const std::string valeur :
         {"abc", "", "12x", " 3", "1.5", "99999999999999999999", "9223372036854775807"}) {
        SCOPED_TRACE(valeur);
        attendre(base->poserReglage("seq_appareil", valeur));
        try {
            attendre(base->prochainSeq());
            ADD_FAILURE() << "aucune erreur";
        } catch (const ErreurBase& e) {
            EXPECT_NE(std::string(e.what()).find("numéro de séquence"), std::string::npos) << e.what();
        }
        EXPECT_EQ(attendre(base->reglage("seq_appareil")), valeur);
    }
    attendre(base->poserReglage("seq_appareil", "41"));
    EXPECT_EQ(attendre(base->prochainSeq()), 42);
}

TEST_F(BaseLocaleTest, OrdreDesInstructionsEtFermetureQuiAttendLaFile) {
    std::vector<QCoro::Task<>> ecritures;
    for (int i = 0; i < 200; ++i) {
        ecritures.push_back(base->mettreEnFile("op" + std::to_string(i), "t", "{}"));
        ecritures.push_back(base->poserReglage("dernier", std::to_string(i)));
    }
    auto lecture = base->reglage("dernier");
    EXPECT_EQ(attendre(std::move(lecture)), "199");
    for (int i = 200; i < 400; ++i)
        ecritures.push_back(base->mettreEnFile("op" + std::to_string(i), "t", "{}"));
    base.reset(); // waits for the 200 statements still queued
    ecritures.clear();
    EXPECT_EQ(Brut(chemin()).lignes("SELECT COUNT(*), MIN(numero), MAX(numero) FROM file_operations")[0],
              (std::vector<std::string>{"400", "1", "400"}));
}

TEST_F(BaseLocaleTest, ErreursDeSQLiteEnFrancaisAvecLeurTexte) {
    // A file that cannot be made where nothing can be moved aside (its folder is a file): the
    // storage is at fault.
    {
        QFile fichier(dossier.filePath("fichier"));
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    }
    BaseLocale illisible(dossier.filePath("fichier/brasto.sqlite").toStdString());
    for (int essai = 0; essai < 2; ++essai) {
        try {
            attendre(illisible.reglage("mode"));
            ADD_FAILURE() << "aucune erreur";
        } catch (const StockageEnDefaut& e) {
            EXPECT_EQ(std::string(e.what()), "Base locale : ouverture impossible (unable to open database file)");
        }
    }
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"fichier"});

    // A lock held by another connection: briefly, the write waits; too long, it fails.
    attendre(base->poserReglage("mode", "normal"));
    {
        Brut autre(chemin());
        autre.executer("BEGIN EXCLUSIVE");
        std::thread liberation([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            autre.executer("COMMIT");
        });
        attendre(base->poserReglage("mode", "leger"));
        liberation.join();
    }
    Brut autre(chemin());
    autre.executer("BEGIN EXCLUSIVE");
    try {
        attendre(base->poserReglage("mode", "normal"));
        ADD_FAILURE() << "aucune erreur";
    } catch (const ErreurBase& e) {
        EXPECT_EQ(std::string(e.what()), "Base locale : écriture impossible (database is locked)");
    }
    autre.executer("ROLLBACK");
    EXPECT_EQ(attendre(base->reglage("mode")), "leger");
}

// The files of `dossier` whose name starts with `debut`.
QStringList fichiersCommencantPar(const QString& dossier, const QString& debut) {
    QStringList noms =
        QDir(dossier).entryList({debut + "*"}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The journal files set aside with a file, or made by reading it, go with it.
    noms.removeIf([](const QString& nom) { return nom.endsWith("-wal") || nom.endsWith("-shm"); });
    return noms;
}

// A file that is not a database, or one cut short after a clean close with operations queued: it
// is set aside whole under a dated name, a new one takes its place, and the opening says so, with
// the operations the old one still holds when they can be counted. A file that is merely locked
// is left where it is.
TEST_F(BaseLocaleTest, UnFichierAbimeEstMisDeCoteEtRemplace) {
    const QString dossierBase = QFileInfo(QString::fromStdString(chemin())).absolutePath();
    struct Cas {
        const char* nom;
        std::function<void()> abimer;
        std::optional<int64_t> enAttente;
    };
    const std::vector<Cas> cas = {
        {"pas une base",
         [&] {
             base.reset();
             QDir().mkpath(dossierBase);
             QFile f(QString::fromStdString(chemin()));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(3000, 'x'));
         },
         std::nullopt},
        {"coupée en deux",
         [&] {
             // Enough rows that the queue's pages fill most of the file.
             for (int i = 0; i < 300; ++i)
                 attendre(base->mettreEnFile("op" + std::to_string(i), "t", std::string(1000, 'e')));
             base.reset();
             ASSERT_FALSE(QFile::exists(QString::fromStdString(chemin() + "-wal")));
             QFile f(QString::fromStdString(chemin()));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         std::nullopt},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const QString& f : QDir(dossierBase).entryList(QDir::Files))
            QFile::remove(QDir(dossierBase).filePath(f));
        base = std::make_unique<BaseLocale>(chemin());
        c.abimer();
        QFile original(QString::fromStdString(chemin()));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray octets = original.readAll();
        original.close();

        base = std::make_unique<BaseLocale>(chemin());
        const OuvertureBase ouverture = attendre(base->ouverture());
        EXPECT_TRUE(ouverture.neuve);
        EXPECT_EQ(ouverture.enAttenteEcartee, c.enAttente);
        EXPECT_EQ(ouverture.seq, 0);
        const QStringList ecartes = fichiersCommencantPar(dossierBase, "brasto.sqlite.abimee-");
        ASSERT_EQ(ecartes.size(), 1) << ecartes.join(", ").toStdString();
        EXPECT_EQ(ouverture.ecartee, QDir(dossierBase).filePath(ecartes[0]).toStdString());
        const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd"));
        EXPECT_TRUE(ecartes[0].startsWith("brasto.sqlite.abimee-" + date + "-")) << ecartes[0].toStdString();
        QFile ecarte(QString::fromStdString(*ouverture.ecartee));
        ASSERT_TRUE(ecarte.open(QIODevice::ReadOnly));
        EXPECT_EQ(ecarte.readAll(), octets);

        // The new file works, and is not set aside again at the next opening. It says what its
        // opening found, the same way, at every opening until that is settled.
        EXPECT_FALSE(ouverture.id.empty());
        attendre(base->mettreEnFile("nouvelle", "t", "{}"));
        EXPECT_EQ(attendre(base->premieres(10)).size(), 1u);
        base = std::make_unique<BaseLocale>(chemin());
        EXPECT_EQ(attendre(base->ouverture()), ouverture);
        // Settled with the numbers taken up above a bound, in one write.
        EXPECT_EQ(attendre(base->reglerOuverture(1000)), 1000);
        EXPECT_EQ(attendre(base->ouverture()), (OuvertureBase{false, std::nullopt, std::nullopt, 1000}));
        base = std::make_unique<BaseLocale>(chemin());
        EXPECT_EQ(attendre(base->ouverture()), (OuvertureBase{false, std::nullopt, std::nullopt, 1000}));
        EXPECT_EQ(attendre(base->prochainSeq()), 1001);
        EXPECT_EQ(fichiersCommencantPar(dossierBase, "brasto.sqlite.abimee-").size(), 1);
    }

    // Something SQLite cannot open at all (a folder in the file's place, with what it holds) is set
    // aside the same way, whole.
    const std::string cheminDossier = dossier.filePath("dossier.sqlite").toStdString();
    QDir(dossier.path()).mkpath("dossier.sqlite/contenu");
    BaseLocale inaccessible(cheminDossier);
    const OuvertureBase ouverture = attendre(inaccessible.ouverture());
    EXPECT_TRUE(ouverture.neuve);
    ASSERT_TRUE(ouverture.ecartee);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(*ouverture.ecartee + "/contenu")).isDir());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(cheminDossier)).isFile());
    attendre(inaccessible.poserReglage("mode", "normal"));
    EXPECT_EQ(attendre(inaccessible.reglage("mode")), "normal");

    // A file another process holds whole (its lock outlasts the wait): the opening fails with the
    // lock, nothing is set aside, and what the file holds is there once the lock is released.
    const std::string cheminVerrouille = dossier.filePath("verrouillee.sqlite").toStdString();
    {
        BaseLocale premiere(cheminVerrouille);
        attendre(premiere.mettreEnFile("op", "t", "{}"));
        attendre(premiere.reglerOuverture());
    }
    BaseLocale verrouillee(cheminVerrouille);
    {
        Brut autre(cheminVerrouille);
        autre.executer("PRAGMA locking_mode = EXCLUSIVE");
        autre.executer("BEGIN EXCLUSIVE");
        try {
            attendre(verrouillee.ouverture());
            ADD_FAILURE() << "aucune erreur";
        } catch (const StockageEnDefaut& e) {
            ADD_FAILURE() << e.what();
        } catch (const ErreurBase& e) {
            EXPECT_EQ(std::string(e.what()), "Base locale : ouverture impossible (database is locked)");
        }
        EXPECT_EQ(fichiersCommencantPar(dossier.path(), "verrouillee.sqlite.").join(", ").toStdString(), "");
        autre.executer("COMMIT");
    }
    EXPECT_EQ(attendre(verrouillee.ouverture()), (OuvertureBase{false, std::nullopt, std::nullopt, 0}));
    ASSERT_EQ(attendre(verrouillee.premieres(10)).size(), 1u);
    EXPECT_EQ(attendre(verrouillee.premieres(10))[0].idOperation, "op");
    EXPECT_EQ(fichiersCommencantPar(dossier.path(), "verrouillee.sqlite.").join(", ").toStdString(), "");
}

// A process killed before it closed the file leaves its log beside it. When that log is spoiled
// (a power cut, a bad sector) SQLite drops it, and a file whose content was all in the log reads
// as new: that is damage, not a deletion. The file is set aside with the log as it was found.
TEST_F(BaseLocaleTest, UnJournalAbimeApresUnArretBrutalEstMisDeCoteAvecLeFichier) {
    const QString dossierBase = QFileInfo(QString::fromStdString(chemin())).absolutePath();
    attendre(base->reglerOuverture());
    for (int i = 0; i < 3; ++i)
        attendre(base->mettreEnFile("op" + std::to_string(i), "t", "{}"));
    // The files as a kill leaves them: the connection still open.
    const auto lire = [](const std::string& nom) {
        QFile f(QString::fromStdString(nom));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nom;
        return f.readAll();
    };
    const QByteArray fichier = lire(chemin());
    QByteArray journal = lire(chemin() + "-wal");
    ASSERT_GT(journal.size(), 32);
    base.reset();
    const auto ecrire = [](const std::string& nom, const QByteArray& octets) {
        QFile f(QString::fromStdString(nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << nom;
        f.write(octets);
    };
    QFile::remove(QString::fromStdString(chemin() + "-shm"));
    ecrire(chemin(), fichier);

    // An intact log is read back: nothing is set aside.
    ecrire(chemin() + "-wal", journal);
    base = std::make_unique<BaseLocale>(chemin());
    EXPECT_EQ(attendre(base->ouverture()), (OuvertureBase{false, std::nullopt, std::nullopt, 0}));
    EXPECT_EQ(attendre(base->premieres(10)).size(), 3u);
    base.reset();

    // A copy of the log left by a process killed while it opened the file, no log beside the file
    // since (it was closed cleanly later): the next opening removes the copy, and sets nothing aside.
    ASSERT_FALSE(QFile::exists(QString::fromStdString(chemin() + "-wal")));
    ecrire(chemin() + ".journal-ouverture", journal);
    base = std::make_unique<BaseLocale>(chemin());
    EXPECT_EQ(attendre(base->ouverture()), (OuvertureBase{false, std::nullopt, std::nullopt, 0}));
    EXPECT_EQ(attendre(base->premieres(10)).size(), 3u);
    EXPECT_EQ(fichiersCommencantPar(dossierBase, "brasto.sqlite.").join(", ").toStdString(), "");
    base.reset();

    // The same log with its header spoiled.
    QFile::remove(QString::fromStdString(chemin() + "-shm"));
    ecrire(chemin(), fichier);
    journal.replace(16, 4, QByteArray(4, '\xff'));
    ecrire(chemin() + "-wal", journal);
    base = std::make_unique<BaseLocale>(chemin());
    const OuvertureBase ouverture = attendre(base->ouverture());
    EXPECT_TRUE(ouverture.neuve);
    ASSERT_TRUE(ouverture.ecartee);
    EXPECT_EQ(ouverture.enAttenteEcartee, std::nullopt);
    EXPECT_EQ(lire(*ouverture.ecartee + "-wal"), journal);
    EXPECT_EQ(fichiersCommencantPar(dossierBase, "brasto.sqlite.abimee-").size(), 1);
    EXPECT_EQ(fichiersCommencantPar(dossierBase, "brasto.sqlite.journal").size(), 0);
    EXPECT_TRUE(attendre(base->premieres(10)).empty());
}

// A set-aside file whose queue can still be read gives its count; a set-aside name already taken
// is not overwritten.
TEST_F(BaseLocaleTest, LesOperationsDuFichierMisDeCoteSontComptees) {
    const QString dossierBase = QFileInfo(QString::fromStdString(chemin())).absolutePath();
    for (int i = 0; i < 3; ++i)
        attendre(base->mettreEnFile("op" + std::to_string(i), "t", "{}"));
    attendre(base->garderLecture("/carte", "{}"));
    base.reset();
    // The cached reads' page is damaged; the queue's page is not.
    int64_t page = 0, taillePage = 0;
    {
        Brut brut(chemin());
        page = std::stoll(brut.lignes("SELECT rootpage FROM sqlite_master WHERE name = 'lectures'")[0][0]);
        taillePage = std::stoll(brut.lignes("PRAGMA page_size")[0][0]);
    }
    {
        QFile f(QString::fromStdString(chemin()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * taillePage));
        f.write(QByteArray(64, '\xff'));
    }
    const QString prise = QString::fromStdString(chemin()) + ".abimee-" +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    {
        QFile f(prise);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("autre");
    }
    base = std::make_unique<BaseLocale>(chemin());
    const OuvertureBase ouverture = attendre(base->ouverture());
    ASSERT_TRUE(ouverture.ecartee);
    EXPECT_EQ(ouverture.enAttenteEcartee, 3);
    QFile f(prise);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "autre");
    EXPECT_EQ(fichiersCommencantPar(dossierBase, "brasto.sqlite.abimee-").size(), 2);
}

// A number raised above the last one given (a bound kept elsewhere) is followed; never lowered.
TEST_F(BaseLocaleTest, NumeroRelevePourReprendreAuDessus) {
    EXPECT_EQ(attendre(base->prochainSeq()), 1);
    EXPECT_EQ(attendre(base->reglerOuverture(1000)), 1000);
    EXPECT_EQ(attendre(base->prochainSeq()), 1001);
    EXPECT_EQ(attendre(base->reglerOuverture(10)), 1001);
    EXPECT_EQ(attendre(base->mettreEnFileNumerotee([](int64_t) { return EntreeFile{"a", "t", "{}"}; })), 1002);
    base = std::make_unique<BaseLocale>(chemin());
    EXPECT_EQ(attendre(base->ouverture()).seq, 1002);
}

TEST(LignesDeBase, EgaliteHachageEtTexte) {
    const Horodatage t{std::chrono::seconds(1765670400)}; // 2025-12-14T00:00:00Z
    const FileOperation f{3, "id-1", "ticket.statut", "{}", t, 2, "reseau"};
    FileOperation g = f;
    EXPECT_EQ(f, g);
    EXPECT_EQ(std::hash<FileOperation>{}(f), std::hash<FileOperation>{}(g));
    g.derniereErreur.reset();
    EXPECT_NE(f, g);
    EXPECT_EQ(f.texte(), "FileOperation(numero: 3, idOperation: id-1, type: ticket.statut, enveloppe: {}, "
                         "ajouteeLe: 2025-12-14T00:00:00Z, essais: 2, derniereErreur: reseau)");
    EXPECT_TRUE(g.texte().ends_with(", derniereErreur: null)")) << g.texte();
    EXPECT_EQ(Lecture("/salle", "{}", t).texte(),
              "Lecture(chemin: /salle, contenu: {}, lueLe: 2025-12-14T00:00:00Z)");
    EXPECT_EQ(Reglage("mode", "leger").texte(), "Reglage(cle: mode, valeur: leger)");
    EXPECT_NE(Reglage("mode", "leger"), Reglage("mode", "normal"));
    std::unordered_set<Lecture> lectures{Lecture{"/a", "1", t}, Lecture{"/a", "1", t}, Lecture{"/a", "2", t}};
    EXPECT_EQ(lectures.size(), 2u);
}
