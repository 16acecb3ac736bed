// Frame cost of the kit's heaviest drawings at 1920 × 1080 logical pixels, r = 1.25: a floor plan of
// 60 tables in every state, and a wrapping grid of 200 choice tiles. A full frame (build, layout,
// paint) from nothing each time.
#include "moteur/elements/disposition.h"
#include "moteur/integration/vue.h"
#include "moteur/texte/polices.h"
#include "ui/grille_choix.h"
#include "ui/plan_dessine.h"

#include "tuiles.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

std::vector<Json> soixanteTables() {
    const char* etats[] = {"libre", "occupee", "nouvelle_commande", "appel", "addition"};
    std::vector<Json> tables;
    for (int i = 0; i < 60; ++i) {
        Json t{{"id", "t" + std::to_string(i)},
               {"nom_affiche", std::to_string(i + 1)},
               {"couleur", etats[i % 5]},
               {"places", 4}};
        if (i % 7 == 3) t["forme"] = "longue";
        if (i % 7 == 5) t["forme"] = "ronde";
        if (i % 5) {
            t["session"] = "s" + std::to_string(i);
            t["reste_a_payer"] = 2500 * i;
        }
        if (i < 12) {
            t["plan_x"] = 20 + (i % 6) * 160;
            t["plan_y"] = 20 + (i / 6) * 200;
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

PtrElement plan() {
    return cree<PlanDessine>(soixanteTables(), [](const Json&) {});
}

PtrElement grille() {
    std::vector<std::pair<int, std::string>> elements;
    for (int i = 0; i < 200; ++i)
        elements.emplace_back(i, "Choix " + std::to_string(i + 1));
    return cree<Rembourrage>(Marges::toutes(20),
                             cree<GrilleChoix<int>>(
                                 std::move(elements), 7, [](const int&) {}, 56, 8, "Choix"));
}

using bancs::imageComplete;

void PlanSoixanteTables(benchmark::State& etat) {
    imageComplete(etat, plan);
}
void GrilleDeuxCentsCases(benchmark::State& etat) {
    imageComplete(etat, grille);
}

} // namespace

BENCHMARK(PlanSoixanteTables)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GrilleDeuxCentsCases)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
