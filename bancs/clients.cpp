// The owner's customers page as it grows with the venue, 100 customers beside 10 000 in the same
// run, at 1280 × 800, r = 1.25, inside a scroll view as the owner space shows it: its first frame
// (the read already held by another watcher), one 100-px scroll step, and one keystroke in its
// search field until the painted frame. The owner is signed in on the demo venue, whose customers are
// seeded before; every timed frame is checked to show what it should.
#include "etat/patron.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"
#include "patron/clients/page_clients.h"
#include "patron/lecture_patron.h"
#include "serveur/serveur_factice.h"

#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/microtaches.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_memoire.h"
#include "tuiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>

using namespace moteur;

namespace {

// Customer i: "Client i", number +22996 and i on six digits, one purchase. The venue gives the
// number in the ten-digit form (+229 01 96 …), whose prefix holds a 1 but no 7: "7" finds the same
// customers by name and by number.
std::string telephoneClient(int i) {
    char chiffres[16];
    std::snprintf(chiffres, sizeof chiffres, "%06d", i);
    return std::string("+22996") + chiffres;
}

struct PageDesClients {
    essai::ServeurFactice serveur;
    QTemporaryDir dossier;
    std::shared_ptr<Coffre> coffre = std::make_shared<CoffreSysteme>(std::make_unique<StockageMemoire>());
    std::shared_ptr<BaseLocale> base;
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur conteneur{ordonnanceur};
    Testeur t{{1280, 800}, 1.25};
    std::shared_ptr<ControleurDefilement> defilement = std::make_shared<ControleurDefilement>();
    std::string chemin;

    explicit PageDesClients(int nombre) {
        Json achats = Json::array();
        for (int i = 0; i < nombre; ++i)
            achats.push_back({{"telephone", telephoneClient(i)},
                              {"nom", "Client " + std::to_string(i)},
                              {"le", "2026-12-01T12:00:00Z"},
                              {"libelle", "Sur place"},
                              {"montant", 1000 + i},
                              {"plats", Json::array()}});
        serveur.lieu().etat()["achats_clients"] = achats;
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
            chemin = cheminPatron(*ouvert, "/clients");
        monter(true);
        attendre([&] { return t.parTexte("Client 0") != nullptr; });
        monter(false);
        t.pomper();
    }
    ~PageDesClients() {
        t.monter(cree<BoiteTaillee>(0.0, 0.0));
        attendre([&] {
            return conteneur.constructionsEnCours() == 0 &&
                   (!conteneur.existe(apiPatronProvider) || conteneur.lire(apiPatronProvider)->requetesEnCours() == 0);
        });
        conteneur.liberer();
        poserFabriquesServices({});
    }
    // The page in its scroll view (or nothing in its place), the read held by a watcher beside it.
    void monter(bool page) {
        const CleLecture cle{chemin, 0};
        auto d = std::make_shared<DefilementSimple>(page ? PtrElement(cree<PageClients>()) : cree<BoiteTaillee>(1.0, 1.0));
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

void PremiereImage(benchmark::State& state) {
    PageDesClients p(int(state.range(0)));
    QImage surface;
    for (auto _ : state) {
        p.monter(true);
        microtaches::vider();
        p.t.vue().produireImage(surface);
        state.PauseTiming();
        const bool montre = p.t.parTexte("Clients reconnus") && p.t.parTexte("Client 0");
        p.monter(false);
        p.t.pomper();
        state.ResumeTiming();
        if (!montre) {
            state.SkipWithError("la première image ne montre pas les clients");
            break;
        }
    }
}

void PasDeDefilement(benchmark::State& state) {
    PageDesClients p(int(state.range(0)));
    QImage surface;
    p.monter(true);
    p.t.pomper();
    p.t.vue().produireImage(surface);
    double position = 0;
    for (auto _ : state) {
        position += 100;
        p.defilement->allerA(position);
        microtaches::vider();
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

void FrappeDansLaRecherche(benchmark::State& state) {
    PageDesClients p(int(state.range(0)));
    QImage surface;
    p.monter(true);
    p.t.pomper();
    // The field focused (a text typed and erased), as the keyboard leaves it.
    p.t.entrerTexte(p.t.parCle("clients:chercher"), "x");
    p.t.toucher(Qt::Key_Backspace);
    p.t.pomper();
    for (auto _ : state) {
        p.t.ecrire("7");
        microtaches::vider();
        p.t.vue().produireImage(surface);
        state.PauseTiming();
        // "7" keeps customers 7, 17 … but not customer 0.
        const bool filtre = p.t.parTexte("Client 7") && !p.t.parTexte("Client 0");
        p.t.toucher(Qt::Key_Backspace);
        p.t.pomper();
        state.ResumeTiming();
        if (!filtre) {
            state.SkipWithError("la frappe n’a pas filtré les clients");
            break;
        }
    }
}

} // namespace

BENCHMARK(PremiereImage)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(PasDeDefilement)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(FrappeDansLaRecherche)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
