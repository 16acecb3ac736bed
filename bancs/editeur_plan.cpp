// The owner's floor-plan editor at 1280 × 800, r = 1.25, with 60 tables: one frame while a table is
// dragged (the pointer moves, the plan follows it, the frame is painted).
#include "patron/tables/editeur_plan.h"

#include "moteur/essai/testeur.h"
#include "moteur/execution/microtaches.h"
#include "tuiles.h"

#include <nlohmann/json.hpp>

using namespace moteur;

namespace {

// Builds 60 tables with ids t0 to t59 and names 1 to 60, making every seventh starting at 3 long
// and every seventh starting at 5 round; only the first 30 get plan coordinates, on a five-column
// grid 200 apart, so table 7 sits at x = 20 + 2 × 200 = 420, y = 20 + 1 × 200 = 220.
Json zone() {
    Json tables = Json::array();
    for (int i = 0; i < 60; ++i) {
        Json t{{"id", "t" + std::to_string(i)}, {"nom_affiche", std::to_string(i + 1)}, {"places", 4}};
        if (i % 7 == 3) t["forme"] = "longue";
        if (i % 7 == 5) t["forme"] = "ronde";
        if (i < 30) {
            t["plan_x"] = 20 + (i % 5) * 200;
            t["plan_y"] = 20 + (i / 5) * 200;
        }
        tables.push_back(std::move(t));
    }
    return Json{{"id", "z-1"}, {"nom", "Salle"}, {"tables", tables}};
}

void GlisserUneTableParmiSoixante(benchmark::State& state) {
    Testeur t({1280, 800}, 1.25);
    t.monter(cree<EditeurPlan>("etab", zone()));
    t.pomper();
    // The drag starts from the centre of t0's laid-out rectangle, found by its key after the first
    // pump.
    const Rect r = t.rectDe(t.parCle(Cle("t0")));
    const Decalage depart{r.x + r.largeur / 2, r.y + r.hauteur / 2};
    // Pressing and moving once before the loop means every timed round is a further move of a drag
    // already under way.
    t.appuyer(depart);
    t.deplacer({depart.dx + 20, depart.dy});
    t.pomper();
    QImage surface;
    int tour = 0;
    for (auto _ : state) {
        ++tour;
        // The offsets cycle through 40 and 17 values so consecutive moves differ; round 41 moves
        // to +21, +7 from the start.
        t.deplacer({depart.dx + 20 + (tour % 40), depart.dy + (tour % 17)});
        // Queued microtasks are drained before the frame is produced, so work triggered by the
        // move is counted in the same round.
        microtaches::vider();
        t.vue().produireImage(surface);
    }
    t.relacher({depart.dx, depart.dy});
}

} // namespace

BENCHMARK(GlisserUneTableParmiSoixante)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
