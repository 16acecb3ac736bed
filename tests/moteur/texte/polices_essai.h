// Registers the bundled fonts fetched by the build; every text test starts with it.
#pragma once

#include "moteur/texte/polices.h"

#include <gtest/gtest.h>

namespace essai {

inline void chargerPolices() {
    ASSERT_TRUE(moteur::Polices::enregistrer(moteur::Polices::dossierConstruction()))
        << "Polices introuvables dans " << moteur::Polices::dossierConstruction().toStdString();
}

} // namespace essai
