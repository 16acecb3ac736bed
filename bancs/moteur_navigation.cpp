// Pushing and popping a modal route over a heavy screen (1920 × 1080 at r = 1.25, a grid of 300
// tiles of two texts each): a dialog that fades in and out (four frames: pushed, shown, popped,
// gone) and a sheet with no transition (two frames). Time is virtual, so only the frames count.
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/execution/horloge.h"
#include "moteur/execution/microtaches.h"
#include "moteur/integration/vue.h"
#include "moteur/navigation/modales.h"
#include "moteur/texte/polices.h"
#include "tuiles.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

using bancs::style;

// Tile 7 is marked and renamed "Terrasse 7" only when the variant is odd; the file only ever uses
// variant 0, so every tile reads "Table n".
PtrElement tuile(int i, int variante) {
    const bool marquee = i == 7 && variante % 2;
    return bancs::tuile(i, marquee ? "Terrasse 7" : "Table " + std::to_string(i + 1), "12\u202F500\u00A0F",
                        marquee);
}

// Only ecran(0) is built, as the screen under the modal routes.
PtrElement ecran(int variante) {
    Enfants tuiles;
    tuiles.reserve(300);
    for (int i = 0; i < 300; ++i)
        tuiles.push_back(tuile(i, variante));
    return cree<Rembourrage>(Marges::toutes(20), cree<Repli>(std::move(tuiles), 6, 6));
}

// The modal's content: a 440 × 260 card holding two texts, centred over the screen; the context
// argument is not read.
PtrElement carte(Contexte&) {
    DecorationBoite d;
    d.couleur = 0xFFF3F5FB;
    d.rayons = Rayons::tous(20);
    return cree<Centrer>(cree<BoiteTaillee>(
        440.0, 260.0,
        cree<BoiteDecoree>(
            d, cree<Rembourrage>(
                   Marges::toutes(20),
                   colonne({cree<TexteSimple>("Encaisser", style(24, 30, 700, QColor(0x10, 0x20, 0x4F))),
                            cree<TexteSimple>("Table 12 · 3 couverts",
                                              style(14, 20, 400, QColor(0x4A, 0x55, 0x78)))},
                           12, AlignementTransversal::debut)))));
}

// The bench: a view with the navigator and the heavy screen mounted, and one frame already drawn
// before any timed iteration.
struct Banc {
    HorlogeVirtuelle horloge;
    // Members are initialised in declaration order, so the virtual clock exists before its address
    // is installed, and the view below is built with it already in place; the destructor puts back
    // the clock that was there before.
    Horloge* precedente = Horloge::installer(&horloge);
    Vue vue{{1920, 1080}, 1.25};
    QImage surface;
    // Stays null until the builder runs; the loops reach the navigator through it.
    Contexte* ctx = nullptr;
    Banc() {
        vue.monter(cree<Navigateur>(cree<Constructeur>([this](Contexte& c) {
            ctx = &c;
            return ecran(0);
        })));
        image();
    }
    ~Banc() { Horloge::installer(precedente); }
    // Pending microtasks are drained before painting, so work queued by pousser or retour is in
    // the frame.
    void image() {
        microtaches::vider();
        vue.produireImage(surface);
        benchmark::DoNotOptimize(surface.constBits());
    }
};

// Four frames per iteration: pushed, shown after Duree(160) of virtual time, popped, then gone
// after another Duree(160).
void DialoguePousserRetirer(benchmark::State& etat) {
    Banc b;
    for (auto _ : etat) {
        Navigateur::de(*b.ctx).pousser(routeDialogue(carte));
        b.image();
        b.horloge.avancer(Duree(160));
        b.image();
        Navigateur::de(*b.ctx).retour();
        b.image();
        b.horloge.avancer(Duree(160));
        b.image();
    }
}

// Two frames per iteration, with no clock advance between them.
void FeuillePousserRetirer(benchmark::State& etat) {
    Banc b;
    for (auto _ : etat) {
        Navigateur::de(*b.ctx).pousser(routeFeuille(carte));
        b.image();
        Navigateur::de(*b.ctx).retour();
        b.image();
    }
}

} // namespace

BENCHMARK(DialoguePousserRetirer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FeuillePousserRetirer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
