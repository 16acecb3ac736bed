// What staff feel of signed operations: building and signing one, queueing one, replaying a
// queue of 1 000 to the venue server, and the canonical text of a large order; beside them, in the
// same run, the floors they are compared with: a raw durable SQLite insert and a raw keep-alive
// POST loop of the same HTTP client sending 1 000 distinct signed envelopes. The venue runs in a
// process of its own (the fake server's program, in memory), as a real venue server does: the
// replay and the raw loop are timed on the wall clock, the venue's checks included, and the
// device's own CPU time (this whole process) is given beside.
#include "noyau/operations.h"
#include "commun/attendre.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/canonique.h"
#include "noyau/horodatage.h"
#include "noyau/uuid.h"
#include "serveur/serveur_factice.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

using essai::attendre;

namespace {

const Identite kIdentite{"etab-1", "app-1", "m-1"};

Json commande(int lignes) {
    Json liste = Json::array();
    for (int i = 0; i < lignes; ++i) {
        liste.push_back(Json{{"plat", "0190b5c2-7c1e-7a3b-9f00-00000000" + std::to_string(1000 + i)},
                             {"nom", "Poulet braisé et alloco"},
                             {"prix_unitaire", 3500},
                             {"quantite", 1 + i % 3},
                             {"options", Json::array({"sans piment", "sauce à part"})},
                             {"note", "Table du fond — bien cuit\n"}});
    }
    return Json{
        {"session", "0190b5c2-7c1e-7a3b-9f00-000000000001"}, {"lignes", liste}, {"note_cuisine", "Vite"}};
}

// The demo venue as its own program, in memory, on a free port, accepting "ticket.statut" without
// its effect; ended with the benchmark.
class LieuEnProcessus {
public:
    LieuEnProcessus() {
        m_programme.setProgram(QStringLiteral(BANC_SERVEUR));
        m_programme.setArguments({"--memoire", "--accepter", "ticket.statut", "--dossier", m_dossier.path()});
        m_programme.start();
        QByteArray sortie;
        while (!sortie.contains("Équipe") && m_programme.waitForReadyRead(30000))
            sortie += m_programme.readAllStandardOutput();
        for (const QByteArray& ligne : sortie.split('\n'))
            if (ligne.startsWith("Serveur ")) m_url = ligne.mid(ligne.indexOf(": ") + 2).trimmed().toStdString();
        m_racines = QSslCertificate::fromPath(m_dossier.filePath("autorite.pem"));
    }
    ~LieuEnProcessus() {
        m_programme.kill();
        m_programme.waitForFinished(5000);
    }
    bool pret() const { return !m_url.empty() && !m_racines.isEmpty(); }
    const std::string& url() const { return m_url; }
    const QList<QSslCertificate>& racines() const { return m_racines; }

private:
    QTemporaryDir m_dossier;
    QProcess m_programme;
    std::string m_url;
    QList<QSslCertificate> m_racines;
};

// A device with its own database file in a fresh folder, talking to `url`.
struct Appareil {
    explicit Appareil(std::string url, QList<QSslCertificate> racines = {}, CleAppareil cle = CleAppareil::creer())
        : api(std::move(url), nullptr, std::move(racines)), cle(std::move(cle)) {}
    Api api;
    QTemporaryDir dossier;
    CleAppareil cle;
    BaseLocale base{dossier.filePath("brasto.sqlite").toStdString()};
    Operations operations{api, base, cle};
};

// A raw connection to a database file, in the mode the device uses (WAL, full sync).
class Brut {
public:
    explicit Brut(const std::string& chemin) {
        sqlite3_open(chemin.c_str(), &m_db);
        sqlite3_exec(m_db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    }
    ~Brut() { sqlite3_close(m_db); }
    void executer(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// `n` signed envelopes of `identite`, numbered from `seq`, written to the device's queue in one
// transaction: the setting-up of a replay.
std::vector<std::string> remplirFile(Appareil& appareil, const Identite& identite, int n, int64_t seq) {
    attendre(appareil.base.premiere()); // the schema exists
    Brut brut(appareil.base.chemin());
    brut.executer("BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        brut.db(),
        "INSERT INTO file_operations (id_operation, type, enveloppe, ajoutee_le) VALUES (?, ?, ?, 0)", -1,
        &st, nullptr);
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) {
        Json e = Json::object();
        e["id"] = uuid7();
        e["type"] = "ticket.statut";
        e["etablissement"] = identite.etablissement;
        e["appareil"] = identite.appareil;
        e["seq_appareil"] = seq + i;
        e["auteur"] = *identite.auteur;
        e["validateur"] = nullptr;
        e["horodatage_appareil"] = horodatageAppareil();
        e["donnees"] = Json{{"ticket", i}, {"statut", "pret"}};
        e["signature"] = appareil.cle.signer(canonique::octetsCanoniques(e));
        const std::string id = e["id"].get<std::string>();
        const std::string texte = e.dump();
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "ticket.statut", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, texte.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
        ids.push_back(id);
    }
    sqlite3_finalize(st);
    brut.executer("COMMIT");
    return ids;
}

void Fabriquer(benchmark::State& etat) {
    Appareil appareil("https://127.0.0.1:9");
    const Json donnees = commande(3);
    for (auto _ : etat)
        benchmark::DoNotOptimize(
            attendre(appareil.operations.fabriquer(kIdentite, "commande.envoyer", donnees)));
}
BENCHMARK(Fabriquer)->Unit(benchmark::kMillisecond);

// Network down (nothing listens on the port): the operation is built, signed, written to the
// queue, its flush fails at once on the refused connection, and the attempt is recorded.
void MettreEnFileHorsReseau(benchmark::State& etat) {
    Appareil appareil("https://127.0.0.1:9");
    const Json donnees{{"ticket", "k-1"}, {"statut", "pret"}};
    for (auto _ : etat) {
        const Resultat r = attendre(appareil.operations.executer(kIdentite, "ticket.statut", donnees));
        if (r.resultat != IssueOperation::en_file) etat.SkipWithError("pas en file");
    }
}
BENCHMARK(MettreEnFileHorsReseau)->Unit(benchmark::kMillisecond)->UseRealTime();

// A server that takes the connection and never answers (a captive portal, a dead link), on the
// device's own thread: it does nothing but hold the connection.
struct ReseauMuet {
    ReseauMuet() {
        serveur.scripter("POST", "/v1/operations", essai::Script::avecPanne(essai::Panne::Suspendre));
        appareil.api.poserJetonAppareil(serveur.ajouterAppareil("app-1", "caisse", appareil.cle.publiqueSpki()));
    }
    // Runs one operation without code; gives its wall time in seconds, or nothing when it is not
    // kept for later.
    std::optional<double> agir(int n) {
        const auto debut = std::chrono::steady_clock::now();
        const Resultat r = attendre(
            appareil.operations.executer(kIdentite, "ticket.statut", Json{{"ticket", n}, {"statut", "pret"}}), 60000);
        if (r.resultat != IssueOperation::en_file) return std::nullopt;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    }
    static void mesurer(benchmark::State& etat, std::optional<double> secondes) {
        if (secondes)
            etat.SetIterationTime(*secondes);
        else
            etat.SkipWithError("pas en file");
    }
    essai::ServeurFactice serveur; // outlives the device's requests
    Appareil appareil{serveur.url(), serveur.racines()};
};

// The first operation on a network that does not answer: it waits for the head time-out (12 s).
void PremiereActionReseauMuet(benchmark::State& etat) {
    for (auto _ : etat) {
        ReseauMuet muet;
        ReseauMuet::mesurer(etat, muet.agir(0));
    }
}
BENCHMARK(PremiereActionReseauMuet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Each later operation on that network, the first one done before the timing starts.
void ActionSuivanteReseauMuet(benchmark::State& etat) {
    ReseauMuet muet;
    if (!muet.agir(0)) etat.SkipWithError("pas en file");
    int n = 0;
    for (auto _ : etat)
        ReseauMuet::mesurer(etat, muet.agir(++n));
}
BENCHMARK(ActionSuivanteReseauMuet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The floor of queueing: one row of the same size inserted and committed on a raw connection in
// the same mode (WAL, full sync), with a prepared statement.
void InsertionBruteDurable(benchmark::State& etat) {
    Appareil appareil("https://127.0.0.1:9");
    const std::string texte =
        attendre(appareil.operations.fabriquer(kIdentite, "ticket.statut",
                                               Json{{"ticket", "k-1"}, {"statut", "pret"}}))
            .dump();
    Brut brut(appareil.base.chemin());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        brut.db(),
        "INSERT INTO file_operations (id_operation, type, enveloppe, ajoutee_le) VALUES (?, ?, ?, 0)", -1,
        &st, nullptr);
    int64_t n = 0;
    for (auto _ : etat) {
        const std::string id = "brut-" + std::to_string(++n);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "ticket.statut", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, texte.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) etat.SkipWithError("insertion");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}
BENCHMARK(InsertionBruteDurable)->Unit(benchmark::kMillisecond)->UseRealTime();

std::chrono::nanoseconds tempsCpuProcessus() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// A device paired to the venue in its own process with the first cash-register code, and what its
// envelopes say of it. Its key and token serve every iteration (each with a fresh database).
struct Liaison {
    LieuEnProcessus lieu;
    CleAppareil cle = CleAppareil::creer();
    std::string jeton;
    Identite identite = kIdentite;

    bool lier() {
        if (!lieu.pret()) return false;
        Api api(lieu.url(), nullptr, lieu.racines());
        const Json r = attendre(api.ecrire("/appareils/lier", Json{{"code", "123456"},
                                                                    {"cle_publique", cle.publiqueSpki()},
                                                                    {"nom", "Banc"}}));
        jeton = r.value("jeton_appareil", "");
        const Json* appareil = r.contains("appareil") ? &r["appareil"] : nullptr;
        if (appareil && appareil->contains("id")) identite.appareil = (*appareil)["id"].get<std::string>();
        return !jeton.empty();
    }
    std::unique_ptr<Appareil> appareil() {
        auto a = std::make_unique<Appareil>(lieu.url(), lieu.racines(), cle);
        a->api.poserJetonAppareil(jeton);
        return a;
    }
};

// Wall time of one run (the venue's work in its process included) as the iteration's time, and the
// device's CPU time beside it.
struct MesureMurale {
    double cpuAppareilMs = 0;

    template <typename F> void mesurer(benchmark::State& etat, F corps) {
        const auto cpuAvant = tempsCpuProcessus();
        const auto debut = std::chrono::steady_clock::now();
        corps();
        const auto reel = std::chrono::steady_clock::now() - debut;
        cpuAppareilMs += std::chrono::duration<double, std::milli>(tempsCpuProcessus() - cpuAvant).count();
        etat.SetIterationTime(std::chrono::duration<double>(reel).count());
    }
    void rapporter(benchmark::State& etat) const {
        etat.counters["cpu_appareil_ms"] = cpuAppareilMs / static_cast<double>(etat.iterations());
    }
};

// 1 000 queued operations sent one per request to the venue over HTTPS on 127.0.0.1.
void Rejouer1000(benchmark::State& etat) {
    Liaison liaison;
    if (!liaison.lier()) {
        etat.SkipWithError("le lieu ne lie pas l’appareil");
        return;
    }
    MesureMurale mesure;
    int64_t seq = 1;
    for (auto _ : etat) {
        auto appareil = liaison.appareil();
        remplirFile(*appareil, liaison.identite, 1000, seq);
        seq += 1000;
        mesure.mesurer(etat, [&] {
            const auto resultats = attendre(appareil->operations.viderFile(), 600000);
            int acceptees = 0;
            for (const auto& [id, r] : resultats)
                acceptees += r.resultat == IssueOperation::acceptee;
            if (acceptees != 1000) etat.SkipWithError("file incomplète ou refusée");
        });
    }
    mesure.rapporter(etat);
}
BENCHMARK(Rejouer1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The floor of a replay: 1 000 POSTs of distinct signed envelopes, each new to the venue, through the
// same client on one kept-alive connection (the envelopes are built and signed, and the connection
// opened by one more, before the clock).
void PostBrut1000(benchmark::State& etat) {
    Liaison liaison;
    if (!liaison.lier()) {
        etat.SkipWithError("le lieu ne lie pas l’appareil");
        return;
    }
    auto appareil = liaison.appareil();
    MesureMurale mesure;
    for (auto _ : etat) {
        etat.PauseTiming();
        std::vector<Json> corps;
        for (int i = 0; i < 1001; ++i) {
            const Json e = attendre(appareil->operations.fabriquer(liaison.identite, "ticket.statut",
                                                                   Json{{"ticket", i}, {"statut", "pret"}}));
            corps.push_back(Json{{"operations", Json::array({e})}, {"preuves", Json::object()}});
        }
        attendre(appareil->api.ecrire("/operations", corps.front())); // the connection is open
        etat.ResumeTiming();
        mesure.mesurer(etat, [&] {
            for (size_t i = 1; i < corps.size(); ++i)
                benchmark::DoNotOptimize(attendre(appareil->api.ecrire("/operations", corps[i])));
        });
    }
    mesure.rapporter(etat);
}
BENCHMARK(PostBrut1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void CanoniqueCommande50Lignes(benchmark::State& etat) {
    Json enveloppe{{"id", "0190b5c2-7c1e-7a3b-9f00-000000000002"},
                   {"type", "commande.envoyer"},
                   {"etablissement", "etab-1"},
                   {"appareil", "app-1"},
                   {"seq_appareil", 4211},
                   {"auteur", "m-1"},
                   {"validateur", nullptr},
                   {"horodatage_appareil", "2026-12-14T08:30:00.123456Z"},
                   {"donnees", commande(50)}};
    for (auto _ : etat)
        benchmark::DoNotOptimize(canonique::canonique(enveloppe));
}
BENCHMARK(CanoniqueCommande50Lignes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
