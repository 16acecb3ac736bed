// Helpers of the kit's pixel tests: fonts loaded once, placing an element, colours (the ratios checked
// and device pixels come from kit_essai.h).
#pragma once

#include "kit_essai.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/pile.h"
#include "moteur/texte/polices.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

namespace essai_kit {

using namespace moteur;

inline void chargerPolicesUneFois() {
    static const bool ok = Polices::enregistrer(Polices::dossierConstruction());
    ASSERT_TRUE(ok) << "Polices introuvables dans " << Polices::dossierConstruction().toStdString();
}

inline PtrElement place(double g, double h, std::optional<double> l, std::optional<double> ha, PtrElement e) {
    return cree<Pile>(
        Enfants{cree<Positionne>(Bords{.gauche = g, .haut = h, .largeur = l, .hauteur = ha}, std::move(e))});
}

inline QColor qc(uint32_t argb) {
    return QColor::fromRgba(argb);
}

} // namespace essai_kit
