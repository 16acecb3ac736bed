// What the owner-page benchmarks share: the page of the demo venue in a scroll view at 1280 × 800,
// r = 1.25, as the owner space shows it, the owner signed in and the page's read held by a watcher
// beside it (a first frame builds from a value in hand); the venue seeded before. And the two timed
// loops: first frames of the page, and scroll steps.
#pragma once

#include "etat/patron.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"
#include "patron/lecture_patron.h"
#include "serveur/serveur_factice.h"

#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/microtaches.h"
#include "moteur/integration/vue.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_memoire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace bancs {

struct PagePatron {
    essai::ServeurFactice serveur;
    QTemporaryDir dossier;
    std::shared_ptr<Coffre> coffre = std::make_shared<CoffreSysteme>(std::make_unique<moteur::StockageMemoire>());
    std::shared_ptr<BaseLocale> base;
    moteur::OrdonnanceurMicrotaches ordonnanceur;
    moteur::Conteneur conteneur{ordonnanceur};
    moteur::Testeur t{{1280, 800}, 1.25};
    std::shared_ptr<moteur::ControleurDefilement> defilement = std::make_shared<moteur::ControleurDefilement>();
    std::function<moteur::PtrElement()> page;
    std::string chemin; // the page's read

    // `semer` fills the venue; `sousChemin` is the read under the owner path ("/clients"); the page
    // is built once and waited for until `montre` holds.
    PagePatron(const std::function<void(Json&)>& semer, std::function<moteur::PtrElement()> page, const std::string& sousChemin,
               const std::function<bool()>& montre)
        : page(std::move(page)) {
        semer(serveur.lieu().etat());
        base = std::make_shared<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
        poserFabriquesServices(
            {.coffre = [this] { return coffre; },
             .api = [this] { return std::make_shared<Api>(serveur.url(), nullptr, serveur.racines()); },
             .base = [this] { return base; },
             .apiPatron =
                 [this](QNetworkAccessManager* client) {
                     return std::make_shared<Api>(serveur.url(), client, serveur.racines());
                 }});
        conteneur.lancer([](PatronNotifier& p) -> QCoro::Task<> {
            co_await p.connecter("+22997000000", "chez-essai");
        }(conteneur.notifier(patronProvider)));
        attendre([&] { return std::holds_alternative<PatronOuvert>(conteneur.lire(patronProvider)); });
        if (const auto* ouvert = std::get_if<PatronOuvert>(&conteneur.lire(patronProvider)))
            chemin = cheminPatron(*ouvert, sousChemin);
        monter(true);
        attendre(montre);
        monter(false);
        t.pomper();
    }
    ~PagePatron() {
        t.monter(moteur::cree<moteur::BoiteTaillee>(0.0, 0.0));
        attendre([&] {
            return conteneur.constructionsEnCours() == 0 &&
                   (!conteneur.existe(apiPatronProvider) || conteneur.lire(apiPatronProvider)->requetesEnCours() == 0);
        });
        conteneur.liberer();
        poserFabriquesServices({});
    }
    // The page in its scroll view (or nothing in its place), the read held by a watcher beside it.
    void monter(bool avecPage) {
        using namespace moteur;
        const CleLecture cle{chemin, 0};
        auto d = std::make_shared<DefilementSimple>(avecPage ? page() : cree<BoiteTaillee>(1.0, 1.0));
        d->controleur = defilement;
        t.monter(cree<PorteeEtat>(
            conteneur, cree<Navigateur>(colonne(
                           {cree<Consommateur>([cle](Contexte&, Surveillant& s) {
                                s.surveiller(lecturePatronProvider(cle));
                                return cree<BoiteTaillee>(1.0, 1.0);
                            }),
                            cree<Etendu>(d)},
                           0, AlignementTransversal::etirer))));
    }
    bool attendre(const std::function<bool()>& condition) {
        QDeadlineTimer limite(60000);
        while (!condition() && !limite.hasExpired()) {
            t.pomper();
            t.avancer(std::chrono::milliseconds(20));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return condition();
    }
};

// One first frame of the page per iteration (`avant` runs untimed before each), checked by `montre`:
// the run stops with `erreur` when a frame does not show what it should.
inline void premieresImages(benchmark::State& state, PagePatron& p, const std::function<bool()>& montre, const char* erreur,
                            const std::function<void()>& avant = {}) {
    QImage surface;
    for (auto _ : state) {
        if (avant) {
            state.PauseTiming();
            avant();
            state.ResumeTiming();
        }
        p.monter(true);
        moteur::microtaches::vider();
        p.t.vue().produireImage(surface);
        state.PauseTiming();
        const bool vu = montre();
        p.monter(false);
        p.t.pomper();
        state.ResumeTiming();
        if (!vu) {
            state.SkipWithError(erreur);
            break;
        }
    }
}

// One 100-px scroll step of the page per iteration until the painted frame, back to the top
// (untimed) at the end.
inline void pasDeDefilement(benchmark::State& state, PagePatron& p) {
    QImage surface;
    p.monter(true);
    p.t.pomper();
    p.t.vue().produireImage(surface);
    double position = 0;
    for (auto _ : state) {
        position += 100;
        p.defilement->allerA(position);
        moteur::microtaches::vider();
        p.t.vue().produireImage(surface);
        if (position + 100 > p.defilement->maximum()) {
            state.PauseTiming();
            position = 0;
            p.defilement->allerA(0);
            p.t.pomper();
            p.t.vue().produireImage(surface);
            state.ResumeTiming();
        }
    }
}

} // namespace bancs
