// Cost of one state change seen by every watcher: a session version bump that 200 watched
// providers follow (each rebuilt, each telling its own listener), as the cached reads do.
#include "moteur/etat/conteneur.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Version : moteur::Notifier<int> {
    int construire() override { return 0; }
    void monter() { poserEtat(etat() + 1); }
};
const moteur::FournisseurNotifier<Version> versionProvider;
const moteur::Famille<int, int> lectureProvider{
    [](moteur::Ref ref, int chemin) { return ref.surveiller(versionProvider) * 1000 + chemin; },
    moteur::Disposition::automatique};

void changementVuParDeuxCentsFournisseurs(benchmark::State& etat) {
    moteur::OrdonnanceurManuel ordonnanceur;
    moteur::Conteneur conteneur(ordonnanceur);
    std::vector<moteur::Abonnement> abonnements;
    long total = 0;
    for (int chemin = 0; chemin < 200; ++chemin)
        abonnements.push_back(conteneur.ecouter(lectureProvider(chemin), [&](const int& v) { total += v; }));
    auto& version = conteneur.notifier(versionProvider);
    for (auto _ : etat) {
        version.monter();
        ordonnanceur.vider();
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(changementVuParDeuxCentsFournisseurs);

} // namespace

BENCHMARK_MAIN();
