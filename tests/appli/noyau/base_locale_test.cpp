#include "noyau/base_locale.h"

#include "commun/attendre.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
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

TEST_F(BaseLocaleTest, SchemaVersionUnEtTroisTablesDansLOrdre) {
    EXPECT_EQ(attendre(base->reglage("mode")), std::nullopt); // first statement: opens and creates
    Brut brut(chemin());
    EXPECT_EQ(brut.lignes("PRAGMA user_version")[0][0], "1");
    EXPECT_EQ(brut.lignes("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                          "ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{"file_operations"}, {"lectures"}, {"reglages"}}));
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

    abonnement.annuler();
    attendre(base->mettreEnFile("c", "t", "{}"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tailles.size(), 5u);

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
    // A folder where the file should be.
    QDir(dossier.path()).mkpath("dossier.sqlite");
    BaseLocale illisible(dossier.filePath("dossier.sqlite").toStdString());
    try {
        attendre(illisible.reglage("mode"));
        ADD_FAILURE() << "aucune erreur";
    } catch (const ErreurBase& e) {
        EXPECT_EQ(std::string(e.what()), "Base locale : ouverture impossible (unable to open database file)");
    }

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
