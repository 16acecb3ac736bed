// Pointer input: hit-test behaviours, shape-aware hits, hits through transforms, taps (down, up,
// cancel), the arena between taps and drags, the immediate drag, the wheel, errors in handlers.
#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/pile.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "outils.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;

namespace {

// Records handler calls in the order they fire. texte joins them with single spaces, so a whole
// sequence is checked as one string, and it is empty when nothing fired.
struct Journal {
    std::vector<std::string> lignes;
    std::string texte() const {
        std::string s;
        for (auto& l : lignes)
            s += (s.empty() ? "" : " ") + l;
        return s;
    }
};

// The three callbacks hold the journal by reference, so the journal must outlive the mounted tree.
// Each logs the detector's name followed by "bas", "tape" or "annule".
std::shared_ptr<DetecteurGestes> detecteur(Journal& j, const std::string& nom, PtrElement enfant,
                                           Comportement c = Comportement::differer) {
    auto d = std::make_shared<DetecteurGestes>(std::move(enfant));
    d->comportement = c;
    d->surTapeBas = [&j, nom](Decalage) { j.lignes.push_back(nom + ".bas"); };
    d->surTape = [&j, nom] { j.lignes.push_back(nom + ".tape"); };
    d->surTapeAnnulee = [&j, nom] { j.lignes.push_back(nom + ".annule"); };
    return d;
}

// One table row: the front detector's behaviour, the tap point in view coordinates, and the
// expected journal text.
struct CasComportement {
    Comportement comportement;
    Decalage point;
    const char* attendu;
};

} // namespace

class Comportements : public ::testing::TestWithParam<CasComportement> {};

// Behind: an opaque detector over the whole view. In front: a 100 × 100 detector whose child is
// a 50 × 50 box in its top-left corner.
TEST_P(Comportements, DecidentQuiEstTouche) {
    const auto& c = GetParam();
    Journal j;
    Testeur t({200, 200}, 1.5);
    t.monter(cree<Pile>(
        Enfants{detecteur(j, "arriere", cree<Remplisseur>(), Comportement::opaque),
                cree<Positionne>(Bords{.gauche = 0, .haut = 0, .largeur = 100, .hauteur = 100},
                                 detecteur(j, "avant", cree<Aligner>(Alignement::hautGauche(), boite(50, 50)),
                                           c.comportement))}));
    t.taper(c.point);
    EXPECT_EQ(j.texte(), c.attendu);
}

// Point (25, 25) lies on the 50 × 50 box; (75, 75) lies inside the front detector but off its
// child; (150, 150) lies outside the front detector altogether. With differer, off the child, the
// tap falls through to the back; opaque claims its whole area; translucide lets both receive the
// down before the back is cancelled; ignorer never takes the tap.
INSTANTIATE_TEST_SUITE_P(
    Table, Comportements,
    ::testing::Values(CasComportement{Comportement::differer, {25, 25}, "avant.bas avant.tape"},
                      CasComportement{Comportement::differer, {75, 75}, "arriere.bas arriere.tape"},
                      CasComportement{Comportement::opaque, {75, 75}, "avant.bas avant.tape"},
                      CasComportement{Comportement::translucide, {25, 25}, "avant.bas avant.tape"},
                      CasComportement{Comportement::translucide,
                                      {75, 75},
                                      "avant.bas arriere.bas arriere.annule avant.tape"},
                      CasComportement{Comportement::ignorer, {25, 25}, "arriere.bas arriere.tape"},
                      CasComportement{Comportement::differer, {150, 150}, "arriere.bas arriere.tape"}));

TEST(Gestes, UnCercleNeRepondQueDansLeCercle) {
    Journal j;
    Testeur t({100, 100}, 1);
    DecorationBoite d;
    d.couleur = 0xFF000000;
    d.forme = Forme::cercle;
    t.monter(cree<Aligner>(Alignement::hautGauche(),
                           detecteur(j, "rond", cree<BoiteTaillee>(60.0, 60.0, cree<BoiteDecoree>(d)))));
    // The point (4, 4) lies in the square's corner but about 36.8 px from the centre (30, 30),
    // past the radius of 30. The points (30, 30) and (58, 30), 28 px from the centre, both hit.
    t.taper(Decalage{4, 4});
    EXPECT_EQ(j.texte(), "");
    t.taper(Decalage{30, 30});
    t.taper(Decalage{58, 30});
    EXPECT_EQ(j.texte(), "rond.bas rond.tape rond.bas rond.tape");
}

TEST(Gestes, ImpactATraversLesTransformations) {
    Testeur t({300, 300}, 1.25);
    std::vector<Decalage> locaux;
    auto d = std::make_shared<DetecteurGestes>(boite(40, 20));
    d->surTapeBas = [&](Decalage l) { locaux.push_back(l); };
    // Scaled ×2 about its top-left corner, then moved to (100, 50): covers (100..180, 50..90).
    t.monter(cree<Aligner>(Alignement::hautGauche(),
                           Transformation::translation({100, 50}, Transformation::echelle(2, 2, {0, 0}, d))));
    // The point (170, 80) maps back to ((170 − 100) / 2, (80 − 50) / 2) = (35, 15), the local
    // point checked below. The point (185, 80) lies past x = 180 and records nothing.
    t.taper(Decalage{170, 80});
    t.taper(Decalage{185, 80});
    ASSERT_EQ(locaux.size(), 1u);
    EXPECT_NEAR(locaux[0].dx, 35, 1e-9);
    EXPECT_NEAR(locaux[0].dy, 15, 1e-9);
    // Turned a quarter about its centre: the 40 × 20 box now covers (110..130, 90..130).
    t.monter(
        cree<Aligner>(Alignement::hautGauche(),
                      Transformation::translation({100, 100}, Transformation::rotation(90, {20, 10}, d))));
    // The point (120, 125) falls inside the turned box; (135, 110) lies to its right, so exactly
    // one more down is recorded.
    t.taper(Decalage{120, 125});
    t.taper(Decalage{135, 110});
    EXPECT_EQ(locaux.size(), 2u);
}

TEST(Gestes, UneTapeQuiBougeTropEstAnnulee) {
    Journal j;
    Testeur t({200, 200}, 1);
    t.monter(detecteur(j, "b", cree<Remplisseur>(), Comportement::opaque));
    // A 10-px move still ends as a tap, while the 40-px move below cancels it.
    t.appuyer({50, 50});
    t.deplacer({60, 50});
    t.relacher({60, 50});
    t.appuyer({50, 50});
    t.deplacer({90, 50});
    t.relacher({90, 50});
    EXPECT_EQ(j.texte(), "b.bas b.tape b.bas b.annule");
}

TEST(Gestes, LeDefilementGagneEtAnnuleLaTape) {
    Journal j;
    auto controleur = std::make_shared<ControleurDefilement>();
    Enfants e{detecteur(j, "bouton", boite(200, 100, 0xFF000000, "bouton"))};
    for (int i = 0; i < 9; ++i)
        e.push_back(boite(200, 100));
    auto d = std::make_shared<DefilementSimple>(colonne(e));
    d->controleur = controleur;
    Testeur t({200, 300}, 1.5);
    t.monter(d);
    // The scroll view wins the arena over the button's tap, so the button sees its down and then a
    // cancel, and the content follows the full 120 px.
    t.glisser({100, 50}, {0, -120});
    EXPECT_EQ(j.texte(), "bouton.bas bouton.annule");
    EXPECT_DOUBLE_EQ(controleur->position(), 120);
    // The content moved: the button's lower half is now at the top of the view.
    EXPECT_EQ(t.rectDe(t.parCle("bouton")).y, -120);
    // Ten 100-px boxes make 1000 px of content under a 300-px view, so the wheel stops at 700.
    t.molette({100, 150}, {0, 10000});
    EXPECT_DOUBLE_EQ(controleur->position(), 700) << "clamped at the end";
    t.glisser({100, 150}, {0, 2000}, 20);
    EXPECT_DOUBLE_EQ(controleur->position(), 0) << "clamped at the start";
    // The journal is cleared so that the last check sees only the tap made after scrolling back to
    // 0.
    j.lignes.clear();
    t.taper(Decalage{100, 50});
    EXPECT_EQ(j.texte(), "bouton.bas bouton.tape");
}

TEST(Gestes, LeGlissementImmediatPrendLePointeurDesLAppui) {
    auto controleur = std::make_shared<ControleurDefilement>();
    Decalage total;
    std::vector<std::string> evenements;
    // The handle sets drag callbacks but no tap callbacks. The test shows it claims the pointer as
    // soon as it is pressed, ahead of the scroll view that holds it.
    auto poignee = std::make_shared<DetecteurGestes>(boite(50, 50));
    poignee->surGlisserDebut = [&](Decalage) { evenements.push_back("debut"); };
    poignee->surGlisser = [&](Decalage d, Decalage) { total = total + d; };
    poignee->surGlisserFin = [&] { evenements.push_back("fin"); };
    auto d = std::make_shared<DefilementSimple>(
        colonne({poignee, boite(200, 2000)}, 0, AlignementTransversal::debut));
    d->controleur = controleur;
    Testeur t({200, 300}, 1);
    t.monter(d);
    t.appuyer({25, 25});
    EXPECT_EQ(evenements, std::vector<std::string>{"debut"}) << "no movement needed";
    t.deplacer({26, 25});
    t.deplacer({30, 95});
    t.relacher({30, 95});
    EXPECT_EQ(evenements, (std::vector<std::string>{"debut", "fin"}));
    // The deltas sum to the total move from (25, 25) to (30, 95): (1, 0) + (4, 70) = (5, 70).
    EXPECT_EQ(total, (Decalage{5, 70}));
    EXPECT_EQ(controleur->position(), 0) << "the scroll view never got the pointer";
}

TEST(Gestes, UneExceptionDansUnGestionnaireVaAuCrochet) {
    Testeur t({100, 100}, 1);
    int apres = 0;
    // The handler throws on every tap. The second tap still reaches it, and each message lands in
    // t.erreurs in order, so a throwing handler does not stop later gestures.
    t.monter(tape(cree<Remplisseur>(), [&] {
        ++apres;
        throw std::runtime_error("tape en échec");
    }));
    t.taper(Decalage{50, 50});
    t.taper(Decalage{50, 50});
    EXPECT_EQ(apres, 2);
    EXPECT_EQ(t.erreurs, (std::vector<std::string>{"tape en échec", "tape en échec"}));
}

TEST(Gestes, UnDetecteurRetireEnPleinGesteNeRecoitPlusRien) {
    Journal j;
    Testeur t({100, 100}, 1);
    t.monter(detecteur(j, "b", cree<Remplisseur>(), Comportement::opaque));
    t.appuyer({50, 50});
    // The tree is replaced between press and release, and the release then gives the removed
    // detector neither a tap nor a cancel.
    t.monter(boite(10, 10));
    t.relacher({50, 50});
    EXPECT_EQ(j.texte(), "b.bas");
}
