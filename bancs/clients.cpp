// The owner's customers page as it grows with the venue, 100 customers beside 10 000 in the same
// run, at 1280 × 800, r = 1.25, inside a scroll view as the owner space shows it: its first frame
// (the read already held by another watcher), one 100-px scroll step, and one keystroke in its
// search field until the painted frame. The owner is signed in on the demo venue, whose customers are
// seeded before; every timed frame is checked to show what it should.
#include "patron/clients/page_clients.h"

#include "moteur/execution/microtaches.h"
#include "page_patron.h"
#include "tuiles.h"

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

// The page over `nombre` customers, each with one purchase.
struct PageDesClients : bancs::PagePatron {
    explicit PageDesClients(int nombre)
        : PagePatron(
              [nombre](Json& etat) {
                  Json achats = Json::array();
                  for (int i = 0; i < nombre; ++i)
                      achats.push_back({{"telephone", telephoneClient(i)},
                                        {"nom", "Client " + std::to_string(i)},
                                        {"le", "2026-12-01T12:00:00Z"},
                                        {"libelle", "Sur place"},
                                        {"montant", 1000 + i},
                                        {"plats", Json::array()}});
                  etat["achats_clients"] = achats;
              },
              [] { return cree<PageClients>(); }, "/clients", [this] { return t.parTexte("Client 0") != nullptr; }) {}
};

void PremiereImage(benchmark::State& state) {
    PageDesClients p(int(state.range(0)));
    bancs::premieresImages(
        state, p, [&] { return p.t.parTexte("Clients reconnus") && p.t.parTexte("Client 0"); },
        "la première image ne montre pas les clients");
}

void PasDeDefilement(benchmark::State& state) {
    PageDesClients p(int(state.range(0)));
    bancs::pasDeDefilement(state, p);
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
