// The floor grid of the waiter's screen at 1280 × 800, r = 1.25: 60 tables, one of which changes
// state, until the painted frame (build, layout, paint).
#include "ecrans/serveur/plan_de_salle.h"

#include "moteur/essai/testeur.h"
#include "moteur/execution/microtaches.h"
#include "tuiles.h"

#include <nlohmann/json.hpp>

using namespace moteur;

namespace {

void GrilleApresUnChangement(benchmark::State& state) {
    Testeur t({1280, 800}, 1.25);
    std::vector<Json> tables;
    for (int i = 0; i < 60; ++i)
        tables.push_back({{"id", "t" + std::to_string(i)},
                          {"nom_affiche", std::to_string(i + 1)},
                          {"couleur", i % 3 ? "occupee" : "libre"},
                          {"reste_a_payer", 1500 * i}});
    for (int i = 0; i < 60; i += 3)
        tables[i].erase("reste_a_payer");
    for (int i = 1; i < 60; i += 3)
        tables[i]["session"] = "s" + std::to_string(i);
    QImage surface;
    t.monter(cree<GrilleTables>(tables, [](const Json&) {}));
    t.pomper();
    int tour = 0;
    for (auto _ : state) {
        tables[7]["couleur"] = ++tour % 2 ? "appel" : "occupee";
        t.vue().monter(cree<GrilleTables>(tables, [](const Json&) {}));
        microtaches::vider();
        t.vue().produireImage(surface);
    }
}

} // namespace

BENCHMARK(GrilleApresUnChangement)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
