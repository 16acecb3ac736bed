// Start-up of a paired cash register with a cached configuration, the fake venue server on
// 127.0.0.1: from mounting the application root in a new state container to the first frame of the
// staff sign-in screen (1280 × 800, r = 1.25). The device is paired once, before measuring.
#include "appli.h"
#include "ecrans/ecran_connexion.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"
#include "serveur/serveur_factice.h"

#include "moteur/elements/disposition.h"
#include "moteur/essai/testeur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_memoire.h"
#include "moteur/routeur/routeur.h"
#include "tuiles.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

// Runs the event loop until `condition` holds (a few real milliseconds at a time), pumping frames.
bool attendre(Testeur& t, const std::function<bool()>& condition) {
    for (int i = 0; i < 5000 && !condition(); ++i) {
        QEventLoop boucle;
        QTimer::singleShot(1, &boucle, &QEventLoop::quit);
        boucle.exec();
        t.pomper();
    }
    return condition();
}

void DemarrageVersConnexion(benchmark::State& state) {
    essai::ServeurFactice serveur;
    serveur.ajouterCodeLiaison("123456", "caisse");
    serveur.ajouterMembre({{"id", "m-awa"}, {"nom_affiche", "Awa"}, {"role", "caissier"}}, "1234");
    QTemporaryDir dossier;
    auto coffre = std::make_shared<CoffreSysteme>(std::make_unique<StockageMemoire>());
    auto base = std::make_shared<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
    poserFabriquesServices({.coffre = [&] { return coffre; },
                            .api = [&] { return std::make_shared<Api>(serveur.url(), nullptr, serveur.racines()); },
                            .base = [&] { return base; }});
    Testeur t({1280, 800}, 1.25);
    OrdonnanceurMicrotaches ordonnanceur;
    {
        Conteneur c(ordonnanceur);
        t.monter(cree<PorteeEtat>(c, cree<Brasto>()));
        attendre(t, [&] { return std::holds_alternative<ALier>(c.lire(appliProvider)); });
        Conteneur* pc = &c;
        bool fini = false;
        auto lier = [pc, &fini]() -> QCoro::Task<> {
            co_await pc->notifier(appliProvider).lier("123456", false, "Caisse");
            fini = true;
        };
        auto tache = lier();
        if (!attendre(t, [&] { return fini && c.lire(routeurProvider)->emplacement() == "/connexion"; }))
            state.SkipWithError("la liaison n’a pas abouti");
        t.monter(cree<BoiteTaillee>(0.0, 0.0));
    }
    for (auto _ : state) {
        Conteneur c(ordonnanceur);
        t.monter(cree<PorteeEtat>(c, cree<Brasto>()));
        if (!attendre(t, [&] { return t.parType<EcranConnexion>() != nullptr; })) {
            state.SkipWithError("l’écran de connexion n’est pas venu");
            break;
        }
        state.PauseTiming();
        t.monter(cree<BoiteTaillee>(0.0, 0.0));
        state.ResumeTiming();
    }
    poserFabriquesServices({});
}

} // namespace

BENCHMARK(DemarrageVersConnexion)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
