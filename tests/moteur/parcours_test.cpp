// The screen walk of the test support: a gallery's points met in order, each reached by running the
// gallery again from its start, the run stopped once the property acted there, the checks run at every
// point of the gallery's own test only, and the controls that react to a tap found where a tap reaches.
#include "commun/parcours.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/vide.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "outils.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace moteur;

namespace {

// What the walk's tests see of the gallery below.
struct TraceParcours {
    std::vector<std::string> points; // every point met, with the count of taps at it
    int controles = 0;
    bool finAtteinte = false;
    std::vector<bool> ecrits; // whether each picture saved and passed is on disk
};
TraceParcours& traceParcours() {
    static TraceParcours t;
    return t;
}

// Three taps of "plus", a picture after each; a "caché" target lies under an opaque box. Each is a
// named button, as the semantics check every gallery point meets asks.
PtrElement ecranParcours(int& compte) {
    return cree<Pile>(Enfants{
        colonne({Semantique::bouton("Plus", tape(cree<BoiteTaillee>(120.0, 40.0), [&compte] { ++compte; })),
                 Semantique::bouton("Caché", tape(cree<BoiteTaillee>(120.0, 40.0, cree<Vide>()), [] {}))}),
        cree<Positionne>(Bords{.gauche = 0, .haut = 40, .largeur = 120, .hauteur = 40},
                         Semantique::bouton("Dessus", tape(cree<BoiteTaillee>(120.0, 40.0), [] {}))),
    });
}

const bool parcoursControleInscrit = essai::ajouterControle("ParcoursEssai", [](essai::PointGalerie& p) {
    if (p.galerie == "ParcoursEssai.TroisPoints") ++traceParcours().controles;
});

} // namespace

GALERIE(ParcoursEssai, TroisPoints) {
    QTemporaryDir dossier;
    int compte = 0;
    Testeur t({200, 200});
    t.monter(ecranParcours(compte));
    for (const char* nom : {"un", "deux", "trois"}) {
        traceParcours().points.push_back(std::string(nom) + ":" + std::to_string(compte));
        t.taper(Decalage{60, 20});
        const QString chemin = dossier.filePath(QString::fromUtf8(nom) + ".png");
        t.enregistrerPng(chemin);
        traceParcours().ecrits.push_back(QFileInfo::exists(chemin));
    }
    traceParcours().finAtteinte = true;
}

TEST(Parcours, ChaquePointEstAtteintEnRejouantLaGalerieDepuisSonDebut) {
    traceParcours() = {};
    std::vector<std::string> vus;
    std::vector<size_t> cibles;
    const essai::Propriete p{.nom = "Essai",
                             .retenir = [](const essai::PointGalerie& pt) { return pt.nom != "deux"; },
                             .agir = [&](essai::PointGalerie& pt) {
                                 vus.push_back(pt.nom + "@" + std::to_string(pt.rang));
                                 cibles.push_back(essai::cibles(pt.t).size());
                                 pt.quitter();
                                 EXPECT_TRUE(pt.t.tousParType<DetecteurGestes>().empty());
                                 EXPECT_FALSE(pt.changerLieu());
                             }};
    EXPECT_EQ(essai::parcourir("ParcoursEssai.TroisPoints", p), 2);
    EXPECT_EQ(vus, (std::vector<std::string>{"un@0", "trois@2"}));
    // Each run starts afresh (one tap before "un", three before "trois") and stops at its point:
    // the run that finds no more points is the only one to reach the end.
    EXPECT_EQ(traceParcours().points, (std::vector<std::string>{"un:0", "un:0", "deux:1", "trois:2", "un:0",
                                                                "deux:1", "trois:2"}));
    EXPECT_TRUE(traceParcours().finAtteinte);
    // The checks run only in the gallery's own test, not in a property's runs, and the pictures are
    // its own too: a property's runs write none (five pictures passed on without acting, over the
    // three runs).
    EXPECT_EQ(traceParcours().controles, 0);
    EXPECT_EQ(traceParcours().ecrits, std::vector<bool>(5, false));
    // The hidden target lies under an opaque box: two targets are reachable.
    EXPECT_EQ(cibles, (std::vector<size_t>{2, 2}));
}

TEST(Parcours, LesControlesTournentAChaquePointDeLaGalerie) {
    traceParcours() = {};
    essai::lancerGalerie("ParcoursEssai.TroisPoints", [] {
        ParcoursEssai_TroisPoints_Galerie g;
        g.corps();
    });
    EXPECT_EQ(traceParcours().controles, 3);
    EXPECT_TRUE(traceParcours().finAtteinte);
    EXPECT_EQ(traceParcours().ecrits, std::vector<bool>(3, true));
}

TEST(Parcours, UnFixtureDitCommentQuitterSonEcran) {
    bool quitte = false, change = false;
    essai::ContexteGalerie c([&] { quitte = true; }, [&] { change = true; });
    Testeur t({100, 100});
    essai::PointGalerie p{t, "G.C", "n"};
    p.quitter();
    EXPECT_TRUE(p.changerLieu());
    EXPECT_TRUE(quitte && change);
}
