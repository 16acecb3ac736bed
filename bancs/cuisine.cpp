// Frame cost of the kitchen board at 1920 × 1080 logical pixels, r = 1: 60 and 300 tickets of 6
// lines in the three columns (some late, with notes and options), in the same run. A full frame from
// nothing, and the frame after one ticket moved on to the next column:
//   banc_cuisine --benchmark_repetitions=10
#include "ecrans/cuisine/planche.h"

#include "serveur/etablissement.h"

#include "moteur/integration/vue.h"
#include "tuiles.h"

#include <QImage>
#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

// A fixed instant, so ticket ages and lateness are the same on every run.
const format::Instant kMaintenant = format::lireInstant("2026-12-14T20:00:00Z");

std::shared_ptr<const std::vector<Json>> desTickets(int nombre, int deplace = -1) {
    const char* statuts[] = {"nouveau", "en_preparation", "pret"};
    auto tickets = std::make_shared<std::vector<Json>>();
    for (int i = 0; i < nombre; ++i) {
        Json lignes = Json::array();
        for (int j = 0; j < 6; ++j)
            lignes.push_back({{"id", "l" + std::to_string(i * 6 + j)},
                              {"statut", j == 5 && i % 4 == 0 ? "annulee" : "envoyee"},
                              {"quantite", 1 + j % 3},
                              {"nom_plat", j % 2 ? "Poisson braisé" : "Bière 65 cl"},
                              {"options", j % 2 ? Json::array({"Alloco", "Piment"}) : Json::array()},
                              {"note", j == 3 ? "Sans sel" : ""},
                              {"signalee_epuisee", j == 4 && i % 5 == 0}});
        const std::string statut = i == deplace ? "en_preparation" : statuts[i % 3];
        const auto cree = kMaintenant - std::chrono::minutes(i % 30);
        tickets->push_back({{"id", "k-" + std::to_string(i)},
                            {"statut", statut},
                            {"table", i % 3 ? Json(std::to_string(i + 1)) : Json()},
                            {"numero", "C-" + std::to_string(i)},
                            {"note_cuisine", i % 7 == 0 ? "Bien cuit" : ""},
                            {"cree_le", essai::iso8601(cree)},
                            {"poste", i % 2 ? "cuisine" : "bar"},
                            {"lignes", std::move(lignes)}});
    }
    return tickets;
}

// All stations are shown, lateness thresholds are 15 minutes for the kitchen and 10 for the bar,
// and line taps do nothing.
PtrElement planche(std::shared_ptr<const std::vector<Json>> tickets) {
    auto p = std::make_shared<PlancheCuisine>();
    p->tickets = std::move(tickets);
    p->etablissement = Json{{"retard_cuisine_min", 15}, {"retard_bar_min", 10}};
    p->maintenant = kMaintenant;
    p->poste = Poste::tout;
    p->surLigne = [](const Json&) {};
    return p;
}

// Timed: a new view, mounting and a full frame. Tearing the view down is untimed.
void TableauComplet(benchmark::State& etat) {
    QImage surface(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const auto tickets = desTickets(int(etat.range(0)));
    for (auto _ : etat) {
        auto vue = std::make_unique<Vue>(Taille{1920, 1080}, 1.0);
        vue->monter(planche(tickets));
        vue->produireImage(surface);
        // Keeps the painted pixels from being discarded as unused.
        benchmark::DoNotOptimize(surface.constBits());
        etat.PauseTiming();
        vue.reset();
        etat.ResumeTiming();
    }
}

// A "Commencer" tapped: the next reading moves one ticket from the first column to the second.
void TicketDeplace(benchmark::State& etat) {
    QImage surface(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const auto avant = desTickets(int(etat.range(0)));
    const auto apres = desTickets(int(etat.range(0)), 0);
    for (auto _ : etat) {
        etat.PauseTiming();
        auto vue = std::make_unique<Vue>(Taille{1920, 1080}, 1.0);
        vue->monter(planche(avant));
        vue->produireImage(surface);
        etat.ResumeTiming();
        // Timed: mounting the changed list on the same view, so the existing tree is updated
        // rather than built, then one frame.
        vue->monter(planche(apres));
        vue->produireImage(surface);
        benchmark::DoNotOptimize(surface.constBits());
        etat.PauseTiming();
        vue.reset();
        etat.ResumeTiming();
    }
}

} // namespace

BENCHMARK(TableauComplet)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(TicketDeplace)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
