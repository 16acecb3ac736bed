// The heavy screen the engine's benchmarks share: tiles of 88 × 64 logical pixels, each a decorated
// box with a name and an amount, as a waiter's or a cashier's grid shows them.
#pragma once

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/texte.h"

#include <QColor>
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

} // namespace bancs
