// Shared helpers of the kit's tests: fonts, placing an element, device pixels, the ratios checked.
#pragma once

#include "moteur/elements/disposition.h"
#include "moteur/elements/pile.h"
#include "moteur/texte/polices.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

namespace essai_kit {

using namespace moteur;

inline constexpr double ratios[] = {1, 1.25, 1.5, 1.75, 2};

inline void chargerPolices() {
    static const bool ok = Polices::enregistrer(Polices::dossierConstruction());
    ASSERT_TRUE(ok) << "Polices introuvables dans " << Polices::dossierConstruction().toStdString();
}

inline PtrElement place(double g, double h, std::optional<double> l, std::optional<double> ha, PtrElement e) {
    return cree<Pile>(
        Enfants{cree<Positionne>(Bords{.gauche = g, .haut = h, .largeur = l, .hauteur = ha}, std::move(e))});
}

inline int px(double v, double r) {
    return int(std::floor(v * r + 0.5));
}

inline QColor qc(uint32_t argb) {
    return QColor::fromRgba(argb);
}

} // namespace essai_kit
