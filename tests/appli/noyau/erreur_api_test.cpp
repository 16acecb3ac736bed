/*
 * Checks ErreurApi: texte() puts status, code and message in brackets, what() matches it, details
 * start as an object, and reseau() builds a status-0 network error.
 */
#include "noyau/erreur_api.h"

#include <gtest/gtest.h>

TEST(ErreurApi, TexteEtEchecReseau) {
    const ErreurApi e(422, "montant_invalide", "Montant invalide.");
    EXPECT_EQ(e.texte(), "ErreurApi(422, montant_invalide, Montant invalide.)");
    EXPECT_STREQ(e.what(), e.texte().c_str());
    EXPECT_TRUE(e.details.is_object());

    const ErreurApi r = ErreurApi::reseau();
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.code, "reseau");
    EXPECT_EQ(r.message, "Connexion impossible. Vérifiez votre réseau et réessayez.");
}
