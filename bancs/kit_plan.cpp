// Frame cost of the kit's heaviest drawings at 1920 × 1080 logical pixels, r = 1.25: a floor plan of
// 60 tables in every state (and of 130, which fill its plane, and 1 200, as a grown venue's zone
// gives it), alone and in a scroll view as the waiter's floor shows it (the plan is then taller than
// the view), and a wrapping grid of 200 choice tiles. A full frame (build, layout, paint) from
// nothing each time.
#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/integration/vue.h"
#include "moteur/texte/polices.h"
#include "noyau/format.h"
#include "ui/grille_choix.h"
#include "ui/plan_dessine.h"

#include "tuiles.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

std::vector<TablePlan> tablesDuBanc(int nombre) {
    const char* etats[] = {"libre", "occupee", "nouvelle_commande", "appel", "addition"};
    std::vector<TablePlan> tables;
    for (int i = 0; i < nombre; ++i) {
        TablePlan t{.id = "t" + std::to_string(i),
                    .nom = std::to_string(i + 1),
                    .forme = i % 7 == 3 ? "longue" : i % 7 == 5 ? "ronde" : "",
                    .etat = etats[i % 5],
                    .legende = i % 5 ? format::montant(2500 * i) : "4 pl."};
        if (i < 12) {
            t.x = 20 + (i % 6) * 160;
            t.y = 20 + (i / 6) * 200;
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

PtrElement plan(int nombre) {
    return cree<PlanDessine>(tablesDuBanc(nombre), [](std::size_t) {});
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

void PlanDeTables(benchmark::State& etat) {
    const int nombre = int(etat.range(0));
    imageComplete(etat, [nombre] { return plan(nombre); });
}
void PlanDeTablesDansLaSalle(benchmark::State& etat) {
    const int nombre = int(etat.range(0));
    imageComplete(etat, [nombre] { return cree<DefilementSimple>(plan(nombre)); });
}
void GrilleDeuxCentsCases(benchmark::State& etat) {
    imageComplete(etat, grille);
}

} // namespace

BENCHMARK(PlanDeTables)->Arg(60)->Arg(130)->Arg(1200)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(PlanDeTablesDansLaSalle)->Arg(60)->Arg(130)->Arg(1200)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(GrilleDeuxCentsCases)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
