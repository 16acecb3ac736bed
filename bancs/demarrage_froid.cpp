// Cold start: from starting a process to its first painted frame, in real (wall) time, against a
// bare Qt window started the same way, and on to the application's first useful screen. Two small
// programs are started in turn (demarrage_froid/):
//   hote: the application as the launcher starts it (engine, plug-ins, a 1280 × 800 view, whose
//         creation paints the first frame: the loading screen), going on until a frame shows
//         pairing or the staff sign-in list;
//   nu:   a bare Qt window of the same size, painted once, in a program linking Qt GUI alone.
// Each says "image <libraries loaded>" once its frame is painted, and the application "utile" at
// its first useful screen; the times are taken until those lines. One iteration starts both, in an
// order that alternates, so that both see the same machine; the time reported is the application's
// first frame, and the counters give, per repetition, the medians of both, their ratio, and the
// median time to the useful screen:
//   banc_demarrage_froid --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// The environment variable BANC_DONNEES names another "data" folder (an earlier build's app.so),
// with LD_LIBRARY_PATH pointing at its engine.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Demarrage {
    double secondes = 0;
    int bibliotheques = 0;
    double utile = 0; // until the useful screen, when asked
};

// One start of `programme`, timed on the wall clock until its frame is announced (and its useful
// screen, when `utile`).
std::optional<Demarrage> demarrer(const QString& programme, const QStringList& arguments, bool utile = false) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    QElapsedTimer chrono;
    chrono.start();
    p.start(programme, arguments);
    QByteArray sortie;
    while (!sortie.contains('\n') && p.waitForReadyRead(30000))
        sortie += p.readAllStandardOutput();
    const qint64 ns = chrono.nsecsElapsed();
    qint64 nsUtile = 0;
    if (utile) {
        while (!sortie.contains("utile\n") && p.waitForReadyRead(30000))
            sortie += p.readAllStandardOutput();
        nsUtile = chrono.nsecsElapsed();
        if (!sortie.contains("utile\n")) return std::nullopt;
    }
    p.waitForFinished(5000);
    if (!sortie.startsWith("image ")) return std::nullopt;
    return Demarrage{double(ns) * 1e-9, sortie.mid(6, sortie.indexOf('\n') - 6).trimmed().toInt(),
                     double(nsUtile) * 1e-9};
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void DemarrageFroid(benchmark::State& state) {
    const char* autre = std::getenv("BANC_DONNEES");
    const QStringList donnees{QString::fromLocal8Bit(autre ? autre : BRASTO_DONNEES), QStringLiteral("utile")};
    std::vector<double> hote, nu, utile;
    Demarrage dernierHote, dernierNu;
    bool hoteDAbord = true;
    for (auto _ : state) {
        std::optional<Demarrage> h, n;
        if (hoteDAbord) h = demarrer(BANC_HOTE, donnees, true);
        n = demarrer(BANC_NU, {});
        if (!hoteDAbord) h = demarrer(BANC_HOTE, donnees, true);
        hoteDAbord = !hoteDAbord;
        if (!h || !n) {
            state.SkipWithError("pas de première image ou pas d’écran utile");
            break;
        }
        state.SetIterationTime(h->secondes);
        hote.push_back(h->secondes);
        nu.push_back(n->secondes);
        utile.push_back(h->utile);
        dernierHote = *h, dernierNu = *n;
    }
    if (hote.empty()) return;
    state.counters["mediane_ms"] = mediane(hote) * 1e3;
    state.counters["nue_ms"] = mediane(nu) * 1e3;
    state.counters["rapport"] = mediane(hote) / mediane(nu);
    state.counters["ecran_utile_ms"] = mediane(utile) * 1e3;
    state.counters["bibliotheques"] = dernierHote.bibliotheques;
    state.counters["bibliotheques_nue"] = dernierNu.bibliotheques;
}

} // namespace

// A fixed number of rounds per repetition: a start costs this process almost no CPU, so letting the
// library pick the count from CPU time would launch thousands.
BENCHMARK(DemarrageFroid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
