// What the screen benchmarks share: tiles of 88 × 64 logical pixels, each a decorated box with a name
// and an amount, as a waiter's or a cashier's grid shows them; the full-frame measure; the main.
#pragma once

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/texte.h"
#include "moteur/integration/vue.h"
#include "moteur/texte/polices.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <QColor>
#include <functional>
#include <memory>
#include <string>

namespace bancs {

inline moteur::StyleTexte style(double taille, double hauteur, int graisse, QColor couleur) {
    moteur::StyleTexte s;
    s.famille = "Figtree";
    s.taille = taille;
    s.hauteur = hauteur / taille;
    s.interligneEgal = true;
    s.graisse = graisse;
    s.couleur = couleur;
    return s;
}

// One tile keyed by `i`; `marquee` paints it yellow.
inline moteur::PtrElement tuile(int i, std::string nom, std::string montant, bool marquee = false) {
    using namespace moteur;
    DecorationBoite d;
    d.couleur = marquee ? 0xFFFFD23F : 0xFFFFFFFF;
    d.bordure = Bordure::toutes(0xFFE1E7F5, 1.5);
    d.rayons = Rayons::tous(8);
    return cree<BoiteTaillee>(
        88.0, 64.0,
        cree<BoiteDecoree>(
            d, cree<Rembourrage>(Marges::toutes(6),
                                 colonne({cree<TexteSimple>(std::move(nom), style(16, 24, 600, QColor(0x10, 0x20, 0x4F))),
                                          cree<TexteSimple>(std::move(montant),
                                                            style(12, 16, 400, QColor(0x4A, 0x55, 0x78)))},
                                         4, AlignementTransversal::debut))),
        Cle(i));
}

// A full frame (build, layout, paint) of the screen at 1920 × 1080, r = 1.25, from nothing
// (`semantique`: with the semantics tree kept, as in the application).
inline void imageComplete(benchmark::State& etat, const std::function<moteur::PtrElement()>& faire,
                          bool semantique = true) {
    using namespace moteur;
    QImage surface(2400, 1350, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : etat) {
        auto vue = std::make_unique<Vue>(Taille{1920, 1080}, 1.25, semantique);
        vue->monter(faire());
        vue->produireImage(surface);
        benchmark::DoNotOptimize(surface.constBits());
        etat.PauseTiming();
        vue.reset();
        etat.ResumeTiming();
    }
}

// The main of a screen benchmark: headless Qt and the bundled fonts.
inline int lancer(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    moteur::Polices::enregistrer(moteur::Polices::dossierConstruction());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bancs
