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

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace moteur;

namespace {

StyleTexte style(double taille, double hauteur, int graisse, QColor couleur) {
    StyleTexte s;
    s.famille = "Figtree";
    s.taille = taille;
    s.hauteur = hauteur / taille;
    s.interligneEgal = true;
    s.graisse = graisse;
    s.couleur = couleur;
    return s;
}

PtrElement tuile(int i) {
    DecorationBoite d;
    d.couleur = 0xFFFFFFFF;
    d.bordure = Bordure::toutes(0xFFE1E7F5, 1.5);
    d.rayons = Rayons::tous(8);
    return cree<BoiteTaillee>(
        88.0, 64.0,
        cree<BoiteDecoree>(
            d, cree<Rembourrage>(Marges::toutes(6),
                                 colonne({cree<TexteSimple>("Table " + std::to_string(i + 1),
                                                            style(16, 24, 600, QColor(0x10, 0x20, 0x4F))),
                                          cree<TexteSimple>("12\u202F500\u00A0F",
                                                            style(12, 16, 400, QColor(0x4A, 0x55, 0x78)))},
                                         4, AlignementTransversal::debut))),
        Cle(i));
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Polices::enregistrer(Polices::dossierConstruction());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
