/*
 * Checks that ListeImprimantes keeps its list in the device's local database file through
 * ReglagesSur<BaseLocale>. Two printers saved through one BaseLocale are read back by a second one
 * on the same path, with the same order and fields.
 */
#include "noyau/base_locale.h"
#include "noyau/impression/liste_imprimantes.h"

#include "commun/attendre.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace impression;

TEST(ListeImprimantes, DansLaBaseLocaleDeLAppareil) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const std::string chemin = dossier.filePath("brasto.sqlite").toStdString();
    Imprimante cuisine("p1");
    cuisine.nom = "Cuisine";
    cuisine.adresse = "192.168.1.50";
    cuisine.usages = {Usage::cuisine};
    Imprimante caisse("p2");
    caisse.nom = "Caisse";
    caisse.liaison = Liaison::windows;
    caisse.adresse = "POS-80";
    caisse.usages = {Usage::caisse};
    caisse.tiroir = true;
    {
        BaseLocale base(chemin);
        ReglagesSur<BaseLocale> reglages(base);
        ListeImprimantes liste(reglages);
        EXPECT_TRUE(essai::attendre(liste.liste()).empty());
        essai::attendre(liste.enregistrer(cuisine));
        essai::attendre(liste.enregistrer(caisse));
    }
    // After a restart the list comes back from the file, in its order.
    BaseLocale base(chemin);
    // The raw setting equals texteImprimantes of both printers, in their save order.
    EXPECT_EQ(essai::attendre(base.reglage("imprimantes")), texteImprimantes({cuisine, caisse}));
    ReglagesSur<BaseLocale> reglages(base);
    ListeImprimantes relue(reglages);
    EXPECT_EQ(essai::attendre(relue.liste()), (std::vector<Imprimante>{cuisine, caisse}));
}
