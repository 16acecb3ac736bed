// The platform services reach the application through one provider: what the entry point (here,
// the test) sets is what every container made afterwards reads, and the database goes to the
// platform's documents folder unless a test gives its own.
#include "appli/plateforme_essai.h"
#include "etat/plateforme.h"
#include "etat/services.h"
#include "noyau/api.h"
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

// Each container makes its services with its own factories: the process's by default, or those a
// test gave that one container, without touching its neighbour or the process.
TEST(ServicesPlateforme, UnConteneurPeutAvoirSesPropresFabriques) {
    const auto apiDuProcessus = std::make_shared<Api>();
    const auto apiDeLEssai = std::make_shared<Api>();
    poserFabriquesServices({.api = [apiDuProcessus] { return apiDuProcessus; }});
    moteur::Conteneur voisin;
    moteur::Conteneur essai;
    poserFabriquesServices(essai, {.api = [apiDeLEssai] { return apiDeLEssai; }});
    EXPECT_EQ(essai.lire(apiProvider), apiDeLEssai);
    EXPECT_EQ(voisin.lire(apiProvider), apiDuProcessus);
    // The factories of a container are those of the process when it first made a service.
    poserFabriquesServices({});
    moteur::Conteneur suivant;
    EXPECT_NE(suivant.lire(apiProvider), apiDuProcessus);
    EXPECT_EQ(voisin.lire(apiProvider), apiDuProcessus);
}
