// What keeping the semantics tree (for assistive tools) costs a heavy screen: the 300-tile grid at
// 1920 × 1080, r = 1.25, with the tree kept up to date and without it. A full frame from nothing, and
// the frame after one tile changed (every tile rebuilt, one text different). The tree's exposure to Qt
// adds nothing here: without an assistive tool connected no interface is made.
#include "moteur/elements/disposition.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/integration/vue.h"
#include "tuiles.h"

#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

PtrElement ecran(int variante) {
    Enfants tuiles;
    tuiles.reserve(300);
    for (int i = 0; i < 300; ++i) {
        const bool change = i == 7 && variante % 2;
        tuiles.push_back(bancs::tuile(i, change ? "Terrasse 7" : "Table " + std::to_string(i + 1),
                                      "12\u202F500\u00A0F", change));
    }
    return cree<Rembourrage>(Marges::toutes(20), cree<Repli>(std::move(tuiles), 6, 6));
}

void ImageComplete(benchmark::State& etat) {
    bancs::imageComplete(etat, [] { return ecran(0); }, etat.range(0));
}

void ImageApresUnChangement(benchmark::State& etat) {
    const bool semantique = etat.range(0);
    QImage surface;
    Vue vue({1920, 1080}, 1.25, semantique);
    vue.monter(ecran(0));
    vue.produireImage(surface);
    // As with a reader connected: the tree is read, so its lists are live.
    if (vue.semantique()) benchmark::DoNotOptimize(vue.semantique()->toutes().size());
    int variante = 0;
    for (auto _ : etat) {
        vue.monter(ecran(++variante));
        vue.produireImage(surface);
        if (vue.semantique()) benchmark::DoNotOptimize(vue.semantique()->racine()->enfants().size());
        benchmark::DoNotOptimize(surface.constBits());
    }
}

} // namespace

// Argument: 0 without the tree, 1 with it.
BENCHMARK(ImageComplete)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(ImageApresUnChangement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
