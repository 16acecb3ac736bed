// Frame cost of a heavy screen: 1920 × 1080 logical pixels at r = 1.25 holding a grid of 300 tiles,
// each a decorated box with two texts. A full frame (build, layout, paint) from nothing, and the
// frame after one tile changed.
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/integration/vue.h"
#include "moteur/rendu/cache_decorations.h"
#include "moteur/texte/polices.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

StyleTexte style(double taille, double hauteur, int graisse, QColor couleur) {
    StyleTexte s;
    s.famille = "Figtree";
    s.taille = taille;
    s.hauteur = hauteur / taille;
    s.interligneEgal = true;
    s.graisse = graisse;
    s.couleur = couleur;
    return s;
}

PtrElement tuile(int i, int variante) {
    DecorationBoite d;
    d.couleur = i == 7 && variante % 2 ? 0xFFFFD23F : 0xFFFFFFFF;
    d.bordure = Bordure::toutes(0xFFE1E7F5, 1.5);
    d.rayons = Rayons::tous(8);
    const std::string nom = i == 7 && variante % 2 ? "Terrasse 7" : "Table " + std::to_string(i + 1);
    return cree<BoiteTaillee>(
        88.0, 64.0,
        cree<BoiteDecoree>(
            d,
            cree<Rembourrage>(Marges::toutes(6),
                              colonne({cree<TexteSimple>(nom, style(16, 24, 600, QColor(0x10, 0x20, 0x4F))),
                                       cree<TexteSimple>("12\u202F500\u00A0F",
                                                         style(12, 16, 400, QColor(0x4A, 0x55, 0x78)))},
                                      4, AlignementTransversal::debut))),
        Cle(i));
}

PtrElement ecran(int variante) {
    Enfants tuiles;
    tuiles.reserve(300);
    for (int i = 0; i < 300; ++i)
        tuiles.push_back(tuile(i, variante));
    return cree<Rembourrage>(Marges::toutes(20), cree<Repli>(std::move(tuiles), 6, 6));
}

void ImageComplete(benchmark::State& etat) {
    QImage surface(2400, 1350, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : etat) {
        auto vue = std::make_unique<Vue>(Taille{1920, 1080}, 1.25);
        vue->monter(ecran(0));
        vue->produireImage(surface);
        benchmark::DoNotOptimize(surface.constBits());
        etat.PauseTiming();
        vue.reset();
        etat.ResumeTiming();
    }
}

// The same, with no decoration rasterised beforehand (the first screen after start).
void ImageCompleteSansCache(benchmark::State& etat) {
    QImage surface(2400, 1350, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : etat) {
        etat.PauseTiming();
        cacheDecorations::vider();
        etat.ResumeTiming();
        auto vue = std::make_unique<Vue>(Taille{1920, 1080}, 1.25);
        vue->monter(ecran(0));
        vue->produireImage(surface);
        benchmark::DoNotOptimize(surface.constBits());
        etat.PauseTiming();
        vue.reset();
        etat.ResumeTiming();
    }
}

void ImageApresUnChangement(benchmark::State& etat) {
    QImage surface;
    Vue vue({1920, 1080}, 1.25);
    vue.monter(ecran(0));
    vue.produireImage(surface);
    int variante = 0;
    for (auto _ : etat) {
        vue.monter(ecran(++variante));
        vue.produireImage(surface);
        benchmark::DoNotOptimize(surface.constBits());
    }
}

} // namespace

BENCHMARK(ImageComplete)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ImageCompleteSansCache)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ImageApresUnChangement)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Polices::enregistrer(Polices::dossierConstruction());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
