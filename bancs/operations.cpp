// What staff feel of signed operations: building and signing one, queueing one, replaying a
// queue of 1 000 to the venue server, and the canonical text of a large order.
#include "noyau/operations.h"
#include "commun/attendre.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/canonique.h"
#include "serveur/serveur_factice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using essai::attendre;

namespace {

const Identite kIdentite{"etab-1", "app-1", "m-1"};

Json commande(int lignes) {
    Json liste = Json::array();
    for (int i = 0; i < lignes; ++i) {
        liste.push_back(Json{{"plat", "0190b5c2-7c1e-7a3b-9f00-00000000" + std::to_string(1000 + i)},
                             {"nom", "Poulet braisé et alloco"},
                             {"prix_unitaire", 3500},
                             {"quantite", 1 + i % 3},
                             {"options", Json::array({"sans piment", "sauce à part"})},
                             {"note", "Table du fond — bien cuit\n"}});
    }
    return Json{
        {"session", "0190b5c2-7c1e-7a3b-9f00-000000000001"}, {"lignes", liste}, {"note_cuisine", "Vite"}};
}

// A device with its own database file in a fresh folder, talking to `url`.
struct Appareil {
    explicit Appareil(std::string url, QList<QSslCertificate> racines = {}, std::string jeton = "")
        : api(std::move(url), nullptr, std::move(racines)) {
        api.poserJetonAppareil(jeton);
    }
    QTemporaryDir dossier;
    CleAppareil cle = CleAppareil::creer();
    Api api;
    BaseLocale base{dossier.filePath("brasto.sqlite").toStdString()};
    Operations operations{api, base, cle};
};

void Fabriquer(benchmark::State& etat) {
    Appareil appareil("https://127.0.0.1:9");
    const Json donnees = commande(3);
    for (auto _ : etat)
        benchmark::DoNotOptimize(
            attendre(appareil.operations.fabriquer(kIdentite, "commande.envoyer", donnees)));
}
BENCHMARK(Fabriquer)->Unit(benchmark::kMillisecond);

// Network down (nothing listens on the port): the operation is built, signed, written to the
// queue, its flush fails at once on the refused connection, and the attempt is recorded.
void MettreEnFileHorsReseau(benchmark::State& etat) {
    Appareil appareil("https://127.0.0.1:9");
    const Json donnees{{"ticket", "k-1"}, {"statut", "pret"}};
    for (auto _ : etat) {
        const Resultat r = attendre(appareil.operations.executer(kIdentite, "ticket.statut", donnees));
        if (r.resultat != "en_file") etat.SkipWithError("pas en file");
    }
}
BENCHMARK(MettreEnFileHorsReseau)->Unit(benchmark::kMillisecond);

// 1 000 queued operations sent one per request to the fake venue server over HTTPS on 127.0.0.1.
void Rejouer1000(benchmark::State& etat) {
    essai::ServeurFactice serveur;
    serveur.scripterOperation("ticket.statut", Json::object()); // accepted without a real ticket
    for (auto _ : etat) {
        etat.PauseTiming();
        auto appareil = std::make_unique<Appareil>(serveur.url(), serveur.racines());
        appareil->api.poserJetonAppareil(
            serveur.ajouterAppareil("app-1", "caisse", appareil->cle.publiqueSpki()));
        for (int i = 0; i < 1000; ++i) {
            const Json e =
                attendre(appareil->operations.fabriquer(kIdentite, "ticket.statut", Json{{"ticket", i}}));
            attendre(appareil->base.mettreEnFile(e["id"].get<std::string>(), "ticket.statut", e.dump()));
        }
        etat.ResumeTiming();
        const auto resultats = attendre(appareil->operations.viderFile(), 600000);
        if (resultats.size() != 1000) etat.SkipWithError("file incomplète");
        etat.PauseTiming();
        appareil.reset();
        etat.ResumeTiming();
    }
}
BENCHMARK(Rejouer1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void CanoniqueCommande50Lignes(benchmark::State& etat) {
    Json enveloppe{{"id", "0190b5c2-7c1e-7a3b-9f00-000000000002"},
                   {"type", "commande.envoyer"},
                   {"etablissement", "etab-1"},
                   {"appareil", "app-1"},
                   {"seq_appareil", 4211},
                   {"auteur", "m-1"},
                   {"validateur", nullptr},
                   {"horodatage_appareil", "2026-12-14T08:30:00.123456Z"},
                   {"donnees", commande(50)}};
    for (auto _ : etat)
        benchmark::DoNotOptimize(canonique::canonique(enveloppe));
}
BENCHMARK(CanoniqueCommande50Lignes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
