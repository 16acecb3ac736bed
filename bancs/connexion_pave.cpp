// A tap on a member's tile of the staff sign-in screen (1280 × 800, r = 1.25, twelve members) until
// the frame that paints the code pad: the pointer down and up, then that one frame.
#include "ecrans/ecran_connexion.h"
#include "ui/pave_pin.h"

#include "moteur/essai/testeur.h"
#include "moteur/execution/microtaches.h"
#include "moteur/integration/vue.h"
#include "tuiles.h"

#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

// Twelve members: even ones are managers, odd ones cashiers. Both callbacks finish at once. A new
// key each round makes mounting build a fresh screen instead of updating the last one.
PtrElement ecran(int tour) {
    std::vector<Membre> membres;
    for (int i = 0; i < 12; ++i)
        membres.emplace_back(Json{{"id", "m" + std::to_string(i)},
                                  {"nom_affiche", "Membre " + std::to_string(i + 1)},
                                  {"role", i % 2 ? "caissier" : "gerant"}});
    return cree<EcranConnexion>(
        "Chez Tantie", "Caisse du comptoir", membres, std::nullopt,
        [](Membre, std::string) -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; },
        []() -> QCoro::Task<> { co_return; }, Cle(tour));
}

void TuileVersPave(benchmark::State& state) {
    Testeur t({1280, 800}, 1.25);
    QImage surface;
    int tour = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Mounting and locating the centre of tile m4 happen untimed.
        t.monter(ecran(++tour));
        const Decalage centre = t.rectDe(t.parCle("m4")).centre();
        state.ResumeTiming();
        // Timed: pointer down and up at the same point, draining microtasks, then one image.
        t.vue().pointeur({EvenementPointeur::Type::bas, 1, centre, {}});
        t.vue().pointeur({EvenementPointeur::Type::haut, 1, centre, {}});
        microtaches::vider();
        t.vue().produireImage(surface);
        state.PauseTiming();
        // The pad's presence is checked untimed.
        if (!t.parType<PavePin>()) state.SkipWithError("le pavé n’est pas peint");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(TuileVersPave)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
