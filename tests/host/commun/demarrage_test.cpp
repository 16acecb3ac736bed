/*
 * Checks the host's start-up helpers without a window: the main window's rectangle scaled to a
 * monitor's DPI, the title bar's darkness from a system value, and the project's paths under
 * "data". `Journal` records the order in which `demarrer` drives the steps of an
 * `EtapesDemarrage`, and shows where a failed creation stops it.
 */
#include "host/commun/demarrage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HoteCommun, LaFenetrePrincipaleSuitLEchelleDuMoniteurTronqueeVersZero) {
    struct Cas {
        unsigned dpi;
        hote::Rectangle attendu;
    };
    // Each size is scaled by dpi/96 and then truncated. At 120 the factor is 1.25, so 10 gives
    // 12.5, kept as 12, and 1280 gives 1600. At 100, 1280 gives 1333.3, kept as 1333.
    for (const Cas& c :
         {Cas{96, {10, 10, 1280, 720}}, Cas{120, {12, 12, 1600, 900}}, Cas{144, {15, 15, 1920, 1080}},
          Cas{168, {17, 17, 2240, 1260}}, Cas{72, {7, 7, 960, 540}}, Cas{100, {10, 10, 1333, 750}}}) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(hote::aLEchelle(hote::fenetrePrincipale, c.dpi), c.attendu);
    }
    EXPECT_DOUBLE_EQ(hote::echelle(144), 1.5);
}

TEST(HoteCommun, LaBarreDeTitreEstSombreExactementQuandLeSystemeDemandeLeThemeSombre) {
    // A read value of 0 asks for a dark bar; 1 and 2 both give a light one.
    EXPECT_EQ(hote::barreDeTitreSombre(0u), std::optional<bool>(true));
    EXPECT_EQ(hote::barreDeTitreSombre(1u), std::optional<bool>(false));
    EXPECT_EQ(hote::barreDeTitreSombre(2u), std::optional<bool>(false));
    EXPECT_EQ(hote::barreDeTitreSombre(std::nullopt), std::nullopt); // unreadable: left alone
}

TEST(HoteCommun, LesCheminsDuProjetSontDansLeDossierData) {
    // The separator is passed in, so both Windows and POSIX paths are checked on the same machine.
    const hote::CheminsProjet w = hote::cheminsProjet("C:\\Brasto\\data", '\\');
    EXPECT_EQ(w.assets, "C:\\Brasto\\data");
    EXPECT_EQ(w.donneesTexte, "C:\\Brasto\\data\\icudtl.dat");
    EXPECT_EQ(w.application, "C:\\Brasto\\data\\app.so");
    EXPECT_EQ(hote::cheminsProjet("/opt/brasto/data", '/').application, "/opt/brasto/data/app.so");
}

// Records the steps as a host would run them; either creation may fail.
struct Journal final : hote::EtapesDemarrage {
    // Setting either flag to false makes that creation report failure, so a test can stop the
    // start at it.
    bool moteurCree = true;
    bool vueCreee = true;
    std::vector<std::string> etapes;
    bool creerMoteur() override {
        etapes.push_back("moteur");
        return moteurCree;
    }
    void enregistrerPlugin(const char* nom) override { etapes.push_back(std::string("plugin ") + nom); }
    bool creerVue() override {
        etapes.push_back("vue");
        return vueCreee;
    }
    void placerVue() override { etapes.push_back("placer"); }
    void montrerApresImage() override { etapes.push_back("rappel image"); }
    void redessiner() override { etapes.push_back("redessiner"); }
};

TEST(HoteCommun, LesPluginsSontEnregistresDansLeurOrdreAvantLaVue) {
    Journal j;
    EXPECT_TRUE(hote::demarrer(j));
    EXPECT_EQ(j.etapes, (std::vector<std::string>{"moteur", "plugin file_selector", "plugin secure_storage",
                                                  "plugin share", "plugin url_launcher", "vue", "placer",
                                                  "rappel image", "redessiner"}));
}

TEST(HoteCommun, UnDemarrageSArreteALaPremiereCreationQuiEchoue) {
    Journal sansMoteur;
    sansMoteur.moteurCree = false;
    EXPECT_FALSE(hote::demarrer(sansMoteur));
    EXPECT_EQ(sansMoteur.etapes, std::vector<std::string>{"moteur"});

    Journal sansVue;
    sansVue.vueCreee = false;
    EXPECT_FALSE(hote::demarrer(sansVue));
    EXPECT_EQ(sansVue.etapes.back(), "vue");
    // The six steps are the engine, the four plug-ins and the view.
    EXPECT_EQ(sansVue.etapes.size(), 6u); // nothing is placed, shown or redrawn
}

} // namespace
