// The platform services reach the application through one provider: what the entry point (here,
// the test) sets is what every container made afterwards reads, and the database goes to the
// platform's documents folder unless a test gives its own.
#include "appli/plateforme_essai.h"
#include "etat/plateforme.h"
#include "etat/services.h"
#include "noyau/base_locale.h"

#include "moteur/etat/conteneur.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using essai_appli::PlateformeFactice;

TEST(ServicesPlateforme, LesDoublesPosesSontCeuxQueLitLAppli) {
    {
        PlateformeFactice doubles;
        moteur::Conteneur c;
        const auto& s = *c.lire(plateformeProvider);
        EXPECT_EQ(s.haptique, doubles.haptique);
        EXPECT_EQ(s.liens, doubles.liens);
        EXPECT_EQ(s.partage, doubles.partage);
        EXPECT_EQ(s.selecteur, doubles.selecteur);
        EXPECT_EQ(s.pleinEcran, doubles.pleinEcran);
        s.haptique->vibrer();
        s.pleinEcran->definir(true);
        EXPECT_EQ(doubles.haptique->nombre, 1);
        EXPECT_TRUE(doubles.pleinEcran->etat);

        // The database's default place is the platform's documents folder.
        const std::shared_ptr<BaseLocale> base = c.lire(baseProvider);
        EXPECT_EQ(QFileInfo(QString::fromStdString(base->chemin())).absolutePath(),
                  QDir(doubles.dossier.path() + "/documents").absolutePath());
    }
    // Once the doubles are gone, a new container has the platform's defaults, without plug-ins.
    moteur::Conteneur c;
    const auto& s = *c.lire(plateformeProvider);
    EXPECT_EQ(s.liens, nullptr);
    EXPECT_EQ(s.pleinEcran, nullptr);
    EXPECT_NE(s.haptique, nullptr);
    EXPECT_NE(s.dossiers, nullptr);
}
