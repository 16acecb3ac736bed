// Typing one character into a field on a heavy screen: 1920 × 1080 logical pixels at r = 1.25 with
// a grid of 300 tiles (each a decorated box with two texts) and a focused single-line field; from
// the key event to the painted frame.
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/integration/vue.h"
#include "moteur/saisie/editable.h"
#include "moteur/saisie/focus.h"
#include "moteur/texte/polices.h"
#include "tuiles.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

using bancs::style;

PtrElement tuile(int i) {
    return bancs::tuile(i, "Table " + std::to_string(i + 1), "12\u202F500\u00A0F");
}

PtrElement ecran(ControleurTexte* c, NoeudFocus* f) {
    Enfants tuiles;
    tuiles.reserve(300);
    for (int i = 0; i < 300; ++i)
        tuiles.push_back(tuile(i));
    auto champ = cree<TexteEditable>(c, f, style(16, 24, 600, QColor(0x10, 0x20, 0x4F)));
    return cree<Rembourrage>(Marges::toutes(20), colonne({cree<BoiteTaillee>(400.0, 48.0, champ),
                                                          cree<Repli>(std::move(tuiles), 6, 6)},
                                                         12, AlignementTransversal::debut));
}

void TaperUnCaractere(benchmark::State& etat) {
    QImage surface;
    ControleurTexte controleur;
    NoeudFocus focus;
    Vue vue({1920, 1080}, 1.25);
    vue.monter(ecran(&controleur, &focus));
    vue.produireImage(surface);
    focus.demanderFocus();
    vue.produireImage(surface);
    EvenementTouche e;
    e.touche = Qt::Key_A;
    int n = 0;
    for (auto _ : etat) {
        e.texte = QString(QChar(u'a' + n % 26));
        if (++n % 40 == 0) controleur.vider(); // keeps the line short enough to stay comparable
        vue.touche(e);
        vue.produireImage(surface);
        benchmark::DoNotOptimize(surface.constBits());
    }
}

} // namespace

BENCHMARK(TaperUnCaractere)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bancs::lancer(argc, argv);
}
