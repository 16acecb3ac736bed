// Cost of signing one operation on the UI thread: canonical text of a typical envelope, then its
// ECDSA P-256 signature; and of making a new device key at pairing.
#include "noyau/canonique.h"
#include "noyau/cle_appareil.h"
#include "noyau/horodatage.h"
#include "noyau/uuid.h"

#include <benchmark/benchmark.h>

namespace {

Json enveloppe() {
    Json lignes = Json::array();
    for (int i = 0; i < 8; ++i)
        lignes.push_back(
            {{"plat", "plat-" + std::to_string(i)}, {"quantite", i + 1}, {"options", {"o1", "o2"}}});
    return Json{{"id", uuid7()},
                {"type", "commande.envoyer"},
                {"etablissement", "etab-1"},
                {"appareil", "app-1"},
                {"seq_appareil", 4812},
                {"auteur", "membre-3"},
                {"validateur", nullptr},
                {"horodatage_appareil", horodatageAppareil()},
                {"donnees", {{"session", uuid7()}, {"lignes", lignes}, {"note", "Sans piment, merci"}}}};
}

void signerUneOperation(benchmark::State& etat) {
    const CleAppareil cle = CleAppareil::creer();
    const Json e = enveloppe();
    for (auto _ : etat)
        benchmark::DoNotOptimize(cle.signer(canonique::octetsCanoniques(e)));
}
BENCHMARK(signerUneOperation);

void texteCanonique(benchmark::State& etat) {
    const Json e = enveloppe();
    for (auto _ : etat)
        benchmark::DoNotOptimize(canonique::canonique(e));
}
BENCHMARK(texteCanonique);

void creerUneCle(benchmark::State& etat) {
    for (auto _ : etat)
        benchmark::DoNotOptimize(CleAppareil::creer().publiqueSpki());
}
BENCHMARK(creerUneCle);

} // namespace

BENCHMARK_MAIN();
