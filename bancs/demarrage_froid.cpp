// Cold start: from starting a process to its first painted frame, the loading screen. The process
// is this program run again as a small host: it loads the application library through the embedding
// interface, creates a 1280 × 800 view (which paints the first frame) and says so on its output.
#include "moteur/integration/embarquement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

int hote(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const moteur_projet projet{BRASTO_DONNEES, BRASTO_DONNEES "/icudtl.dat", BRASTO_DONNEES "/app.so", 0,
                               nullptr};
    moteur_moteur* moteur = moteur_creer(&projet);
    if (!moteur) return 1;
    moteur_vue* vue = moteur_vue_creer(moteur, 1280, 800);
    if (!vue) return 1;
    std::puts("image");
    std::fflush(stdout);
    std::_Exit(0); // the measure ends at the first frame; nothing to release for it
}

void DemarrageFroid(benchmark::State& state) {
    const QString programme = QCoreApplication::applicationFilePath();
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(programme, {"--hote"});
        if (!p.waitForReadyRead(30000) || !p.readAllStandardOutput().startsWith("image")) {
            state.SkipWithError("pas de première image");
            break;
        }
        state.PauseTiming();
        p.waitForFinished(5000);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(DemarrageFroid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--hote") == 0) return hote(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
