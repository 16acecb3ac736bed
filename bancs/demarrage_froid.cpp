// Cold start: from starting a process to its first painted frame, in real (wall) time, against a
// bare Qt window started the same way. Each process is this program run again as a small host:
//   --hote: loads the application library through the embedding interface and creates a 1280 × 800
//           view (which paints the first frame, the loading screen);
//   --nu:   shows nothing but a bare Qt window of the same size and paints it once.
// Either says "image <libraries loaded>" on its output once its frame is painted; the benchmark
// counts the time until that line, and how many shared libraries were loaded by then.
//   banc_demarrage_froid --benchmark_repetitions=9 (medians; the ratio is hote / nu)
#include "moteur/integration/embarquement.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The shared libraries mapped into this process.
int bibliotheques() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return 0;
    QSet<QByteArray> noms;
    for (const QByteArray& ligne : maps.readAll().split('\n')) {
        const int i = ligne.indexOf('/');
        if (i >= 0 && ligne.contains(".so")) noms.insert(ligne.mid(i));
    }
    return int(noms.size());
}

[[noreturn]] void annoncer() {
    std::printf("image %d\n", bibliotheques());
    std::fflush(stdout);
    std::_Exit(0); // the measure ends at the first frame; nothing to release for it
}

int hote(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const moteur_projet projet{BRASTO_DONNEES, BRASTO_DONNEES "/icudtl.dat", BRASTO_DONNEES "/app.so", 0,
                               nullptr};
    moteur_moteur* moteur = moteur_creer(&projet);
    if (!moteur) return 1;
    if (!moteur_vue_creer(moteur, 1280, 800)) return 1;
    annoncer();
}

int nu(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QWindow fenetre;
    fenetre.resize(1280, 800);
    fenetre.create();
    QBackingStore surface(&fenetre);
    surface.resize(fenetre.size());
    const QRect tout(QPoint(0, 0), fenetre.size());
    surface.beginPaint(tout);
    {
        QPainter p(surface.paintDevice());
        p.fillRect(tout, QColor(0xF6, 0xF7, 0xFB));
    }
    surface.endPaint();
    annoncer();
}

// One start of this program in `mode`, timed on the wall clock until its frame is announced.
void demarrer(benchmark::State& state, const char* mode) {
    const QString programme = QCoreApplication::applicationFilePath();
    int64_t libs = 0;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(programme, {QString::fromLatin1(mode)});
        QByteArray sortie;
        while (!sortie.contains('\n') && p.waitForReadyRead(30000))
            sortie += p.readAllStandardOutput();
        if (!sortie.startsWith("image")) {
            state.SkipWithError("pas de première image");
            break;
        }
        libs = sortie.mid(6).trimmed().toLongLong();
        state.PauseTiming();
        p.waitForFinished(5000);
        state.ResumeTiming();
    }
    state.counters["bibliotheques"] = double(libs);
}

void DemarrageFroid(benchmark::State& state) {
    demarrer(state, "--hote");
}
void FenetreQtNue(benchmark::State& state) {
    demarrer(state, "--nu");
}

} // namespace

// Real time, a fixed number of starts per repetition: a start costs the parent almost no CPU, so
// letting the library pick the count from CPU time would launch thousands.
BENCHMARK(DemarrageFroid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);
BENCHMARK(FenetreQtNue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--hote") == 0) return hote(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--nu") == 0) return nu(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
