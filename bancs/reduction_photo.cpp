// A picked photo of 4000 × 3000 px (JPEG) reduced to 1600 px: read and reduced on a worker thread
// while the UI thread keeps painting frames of a heavy screen (the 300-tile grid, one tile changed
// per frame). Counters: the frames painted during one reduction and the longest of them; for
// comparison, the same reduction run on the UI thread, which would hold one frame that long.
#include "moteur/elements/pile.h"
#include "moteur/plateforme/selecteur_fichiers.h"
#include "tuiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace moteur;

namespace {

// A photo-like 4000 × 3000 JPEG (gradients and grain, so the encoder has work), written once.
const QString& photo() {
    static QTemporaryDir dossier;
    static const QString chemin = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient degrade(0, 0, 4000, 3000);
        degrade.setColorAt(0, QColor(200, 120, 40));
        degrade.setColorAt(1, QColor(30, 80, 160));
        p.fillRect(image.rect(), degrade);
        p.end();
        QRandomGenerator alea(42);
        for (int y = 0; y < image.height(); ++y) {
            auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int bruit = static_cast<int>(alea.bounded(32)) - 16;
                const QRgb c = ligne[x];
                ligne[x] = qRgb(std::clamp(qRed(c) + bruit, 0, 255), std::clamp(qGreen(c) + bruit, 0, 255),
                                std::clamp(qBlue(c) + bruit, 0, 255));
            }
        }
        const QString fichier = dossier.filePath("photo.jpg");
        image.save(fichier, "JPEG", 90);
        return fichier;
    }();
    return chemin;
}

PtrElement grille(int variante) {
    Enfants tuiles;
    tuiles.reserve(300);
    for (int i = 0; i < 300; ++i) {
        const bool change = i == variante % 300;
        tuiles.push_back(bancs::tuile(i, "Table " + std::to_string(i + 1), "12\u202F500\u00A0F", change));
    }
    return cree<Rembourrage>(Marges::toutes(20), cree<Repli>(std::move(tuiles), 6, 6));
}

QCoro::Task<> reduire(bool& fini, qint64& octets) {
    const FichierChoisi f = co_await SelecteurFichiers::lireImage(photo(), OptionsImage{85, 1600, 1600});
    octets = f.octets.size();
    fini = true;
}

void ReductionHorsDuFilUI(benchmark::State& etat) {
    photo();
    QImage surface;
    Vue vue({1920, 1080}, 1.25);
    vue.monter(grille(0));
    vue.produireImage(surface);
    int variante = 0;
    double imageMaxMs = 0;
    long images = 0, lentes = 0;
    std::vector<double> durees;
    qint64 octets = 0;
    for (auto _ : etat) {
        bool fini = false;
        auto tache = reduire(fini, octets);
        while (!fini) {
            QElapsedTimer chrono;
            chrono.start();
            vue.monter(grille(++variante));
            vue.produireImage(surface);
            const double ms = chrono.nsecsElapsed() / 1e6;
            imageMaxMs = std::max(imageMaxMs, ms);
            lentes += ms > 16 ? 1 : 0;
            durees.push_back(ms);
            ++images;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    etat.counters["images_par_reduction"] = benchmark::Counter(static_cast<double>(images) / etat.iterations());
    etat.counters["image_max_ms"] = imageMaxMs;
    etat.counters["images_sur_16ms"] = benchmark::Counter(static_cast<double>(lentes) / etat.iterations());
    std::sort(durees.begin(), durees.end());
    etat.counters["image_mediane_ms"] = durees.empty() ? 0 : durees[durees.size() / 2];
    etat.counters["octets_reduits"] = static_cast<double>(octets);
}

void ReductionSurLeFilUI(benchmark::State& etat) {
    photo();
    for (auto _ : etat) {
        const FichierChoisi f = SelecteurFichiers::lire(photo());
        benchmark::DoNotOptimize(SelecteurFichiers::reduireImage(f.octets, OptionsImage{85, 1600, 1600}));
    }
}

} // namespace

BENCHMARK(ReductionHorsDuFilUI)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ReductionSurLeFilUI)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
