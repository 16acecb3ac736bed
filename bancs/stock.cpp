// The owner's stock page as the catalogue grows, 100 products beside 5 000 in the same run, at
// 1280 × 800, r = 1.25, inside a scroll view as the owner space shows it: its first frame (the read
// already held by another watcher, the table's columns measured over it before), the same over a
// read just arrived (the columns measured in the frame), and one 100-px scroll step. Every timed
// first frame is checked to show the table.
#include "patron/stock/page_stock.h"

#include "moteur/execution/microtaches.h"
#include "page_patron.h"
#include "tuiles.h"

#include <nlohmann/json.hpp>

using namespace moteur;

namespace {

// Product i: "Produit i", its unit and category varying, one in 500 below its threshold (the
// alert above the table names each product to order).
struct PageDuStock : bancs::PagePatron {
    explicit PageDuStock(int nombre)
        : PagePatron(
              [nombre](Json& etat) {
                  const char* unites[] = {"bouteille", "kg", "sachet", "casier de 24"};
                  const char* categories[] = {"boisson", "cuisine", "autre"};
                  Json produits = Json::array();
                  for (int i = 0; i < nombre; ++i)
                      produits.push_back({{"id", "s-" + std::to_string(i)},
                                          {"nom", "Produit " + std::to_string(i)},
                                          {"unite", unites[i % 4]},
                                          {"categorie", categories[i % 3]},
                                          {"seuil_alerte", i % 500 == 7 ? 10 : 0},
                                          {"prix_achat", 100 + i},
                                          {"actif", true}});
                  etat["stock"] = produits;
                  etat["mouvements_stock"] = Json::array();
                  etat["inventaires_stock"] = Json::array();
              },
              [] { return cree<PageStock>(); }, "/stock/produits", [this] { return t.parTexte("Produit 0") != nullptr; }) {}
};

void PremiereImage(benchmark::State& state) {
    PageDuStock p(int(state.range(0)));
    bancs::premieresImages(
        state, p, [&] { return p.t.parTexte("Produits suivis") && p.t.parTexte("Produit 0"); },
        "la première image ne montre pas les produits");
}

// The read fetched again (untimed) before each frame.
void PremiereImageLectureNeuve(benchmark::State& state) {
    PageDuStock p(int(state.range(0)));
    const CleLecture cle{p.chemin, 0};
    bancs::premieresImages(
        state, p, [&] { return p.t.parTexte("Produits suivis") && p.t.parTexte("Produit 0"); },
        "la première image ne montre pas les produits", [&] {
            const Json* avant = p.conteneur.lire(lecturePatronProvider(cle)).donnee();
            relirePatron(p.conteneur, cle);
            p.attendre([&] {
                const ValeurAsync<Json>& l = p.conteneur.lire(lecturePatronProvider(cle));
                return l.estDonnee() && l.donnee() != avant;
            });
        });
}

void PasDeDefilement(benchmark::State& state) {
    PageDuStock p(int(state.range(0)));
    bancs::pasDeDefilement(state, p);
}

} // namespace

BENCHMARK(PremiereImage)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(PremiereImageLectureNeuve)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
BENCHMARK(PasDeDefilement)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
