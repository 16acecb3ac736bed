/*
 * A 20 × 20 red box centred in a 100 × 100 view lands at (40, 40), paints its middle red, leaves a
 * corner white and reports no error.
 */
#include "moteur/elements/flex.h"
#include "moteur/essai/testeur.h"
#include "outils.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;

TEST(Fumee, UneBoiteAuCentrePeintSesPixels) {
    Testeur t({100, 100}, 1);
    t.monter(cree<Centrer>(boite(20, 20, 0xFFFF0000, "b")));
    EXPECT_EQ(t.rectDe(t.parCle("b")), (Rect{40, 40, 20, 20}));
    EXPECT_EQ(t.pixel(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(t.pixel(10, 10), QColor(255, 255, 255));
    EXPECT_TRUE(t.erreurs.empty());
}
