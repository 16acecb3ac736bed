// Frame cost of a heavy screen: 1920 × 1080 logical pixels at r = 1.25 holding a grid of 300 tiles,
// each a decorated box with two texts. A full frame (build, layout, paint) from nothing, and the
// frame after one tile changed. The tables grid shows the same texts at every frame (a screen shown
// again); the till grid repeats names and prices as a product grid does; the "inedits" variant shows
// texts never seen before at every frame (the first show of a screen: no shared line helps).
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/integration/vue.h"
#include "moteur/rendu/cache_decorations.h"
#include "moteur/texte/polices.h"
#include "tuiles.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <functional>

using namespace moteur;

namespace {

using bancs::tuile;

PtrElement grille(Enfants tuiles) {
    return cree<Rembourrage>(Marges::toutes(20), cree<Repli>(std::move(tuiles), 6, 6));
}

// Tables 1 to 300, all at the same amount; tile 7 renamed on odd variants.
PtrElement ecran(int variante) {
    Enfants tuiles;
    tuiles.reserve(300);
    for (int i = 0; i < 300; ++i) {
        const bool change = i == 7 && variante % 2;
        tuiles.push_back(tuile(i, change ? "Terrasse 7" : "Table " + std::to_string(i + 1),
                               "12\u202F500\u00A0F", change));
    }
    return grille(std::move(tuiles));
}

// A till's product grid: 60 products in 300 tiles (sizes, flavours), a dozen prices.
PtrElement caisse() {
    static const char* produits[] = {"Coca-Cola", "Fanta", "Sprite", "Eau minérale", "Bière", "Café",
                                     "Thé", "Jus d’orange", "Alloco", "Attiéké", "Poulet", "Poisson"};
    static const char* formats[] = {"33 cl", "50 cl", "1 L", "verre", "grand"};
    static const char* prix[] = {"500\u00A0F",      "750\u00A0F",      "1\u202F000\u00A0F", "1\u202F500\u00A0F",
                                 "2\u202F000\u00A0F", "2\u202F500\u00A0F", "3\u202F000\u00A0F", "3\u202F500\u00A0F",
                                 "4\u202F000\u00A0F", "5\u202F000\u00A0F", "6\u202F500\u00A0F", "12\u202F500\u00A0F"};
    Enfants tuiles;
    tuiles.reserve(300);
    for (int i = 0; i < 300; ++i) {
        const int produit = i % 60;
        tuiles.push_back(tuile(i, std::string(produits[produit % 12]) + " " + formats[produit / 12],
                               prix[(produit * 7) % 12], false));
    }
    return grille(std::move(tuiles));
}

// Every text new: `passage` makes this frame's texts differ from every earlier frame's.
PtrElement inedit(long passage) {
    Enfants tuiles;
    tuiles.reserve(300);
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(passage * 300 + i);
        tuiles.push_back(tuile(i, "T" + n, n + "\u00A0F", false));
    }
    return grille(std::move(tuiles));
}

using bancs::imageComplete;

void ImageCompleteCaisse(benchmark::State& etat) {
    imageComplete(etat, caisse);
}

void ImageCompleteTextesInedits(benchmark::State& etat) {
    static long passage = 0;
    imageComplete(etat, [] { return inedit(++passage); });
}

void ImageComplete(benchmark::State& etat) {
    imageComplete(etat, [] { return ecran(0); });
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
BENCHMARK(ImageCompleteCaisse)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ImageCompleteTextesInedits)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
