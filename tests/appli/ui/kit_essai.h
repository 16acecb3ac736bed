// Shared by the kit's tests: the ratios every number must hold at, fonts, and placing an element at a
// logical position over a white page.
#pragma once

#include "ui/boite.h"

#include "moteur/elements/pile.h"
#include "commun/galerie_essai.h"
#include "moteur/essai/testeur.h"
#include "moteur/texte/polices.h"

#include <QColor>
#include <QDir>
#include <cmath>
#include <gtest/gtest.h>

namespace essai_kit {

inline constexpr double ratios[] = {1, 1.25, 1.5, 1.75, 2};

inline void chargerPolices() {
    ASSERT_TRUE(moteur::Polices::enregistrer(moteur::Polices::dossierConstruction()));
}

inline int px(double v, double r) {
    return int(std::floor(v * r + 0.5));
}

// `e` placed at (g, h) (with an optional size) over a white page.
inline moteur::PtrElement place(double g, double h, moteur::PtrElement e, std::optional<double> l = {},
                                std::optional<double> ha = {}) {
    using namespace moteur;
    return cree<Pile>(
        Enfants{boite({.couleur = 0xFFFFFFFF}),
                cree<Positionne>(Bords{.gauche = g, .haut = h, .largeur = l, .hauteur = ha}, std::move(e))},
        Alignement::hautGauche(), AjustementPile::etendre);
}

inline bool proche(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline bool blanc(QColor c) {
    return proche(c, QColor(255, 255, 255));
}

using essai::dossierGalerie;

} // namespace essai_kit
