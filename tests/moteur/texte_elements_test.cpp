// Text in the element tree: inherited default style, size and baseline of the paragraph box,
// baseline alignment in a row, wrapping, dry layout, and rebuild costs.
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/releve.h"
#include "moteur/essai/testeur.h"
#include "outils.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;

namespace {
// This is the body style the tests share: 16 px with a 1.5 line height gives the 24 px line boxes
// checked below.
StyleTexte corpsTexteElements() {
    StyleTexte s;
    s.famille = "Figtree";
    s.taille = 16;
    s.hauteur = 1.5;
    s.interligneEgal = true;
    s.couleur = QColor(0x10, 0x20, 0x4F);
    return s;
}
// Places the element in an Aligner at the top-left corner. Every tree in these tests mounts its
// content through it.
PtrElement enHaut(PtrElement e) {
    return cree<Aligner>(Alignement::hautGauche(), std::move(e));
}
} // namespace

TEST(TexteElements, StyleHeriteTailleEtLigneDeBase) {
    Testeur t({400, 200}, 1.25);
    t.monter(cree<StyleTexteDefaut>(corpsTexteElements(), enHaut(cree<TexteSimple>("Table 12"))));
    Noeud* n = t.parTexte("Table 12");
    ASSERT_TRUE(n);
    RenduBoite* r = t.renduDe(n);
    // The line box is 16 × 1.5 = 24.
    EXPECT_EQ(r->taille().hauteur, 24);
    EXPECT_EQ(r->ligneDeBase(), 17); // Figtree 16/24 with even leading, as a browser puts it
    // The dry baseline, computed under a 50-wide maximum without laying out, must agree with the
    // laid-out one.
    EXPECT_EQ(r->ligneDeBaseSeche(Contraintes{0, 50, 0, infini}), 17);
    // The Aligner passes its child's baseline up unchanged.
    EXPECT_EQ(t.renduDe(t.parType<Aligner>())->ligneDeBase(), 17);
    // With no width limit the paragraph is exactly as wide as its widest intrinsic width.
    EXPECT_NEAR(r->taille().largeur, r->largeurMaxIntrinseque(infini), 1e-9);
    // Some ink is painted inside the text's box, none below it.
    const Rect b = t.rectDe(n);
    // Samples the box every 0.8 logical pixels and counts those darker than lightness 128.
    int encre = 0;
    for (double x = b.x; x < b.droite(); x += 0.8)
        for (double y = b.y; y < b.bas(); y += 0.8)
            encre += t.pixelLogique(x, y).lightness() < 128;
    EXPECT_GT(encre, 10);
    // Two logical pixels below the box the background is still white.
    EXPECT_EQ(t.pixelLogique(b.x + 2, b.bas() + 2), QColor(255, 255, 255));
    // A style of its own is merged over the inherited one.
    StyleTexte gros;
    gros.taille = 30;
    // 30 × 36/30 gives a 36 px line, which the assertion below checks.
    gros.hauteur = 36.0 / 30;
    t.monter(cree<StyleTexteDefaut>(corpsTexteElements(), enHaut(cree<TexteSimple>("Table 12", gros))));
    EXPECT_EQ(t.renduDe(t.parTexte("Table 12"))->taille().hauteur, 36);
}

TEST(TexteElements, LignesDeBaseAligneesDansUneRangee) {
    Testeur t({400, 200}, 1.5);
    StyleTexte petit;
    petit.taille = 12;
    petit.hauteur = 16.0 / 12;
    auto r = std::make_shared<Flex>(Axe::horizontal,
                                    Enfants{cree<TexteSimple>("Grand"), cree<TexteSimple>("petit", petit)});
    r->transversal = AlignementTransversal::ligneDeBase;
    // The row takes its minimum main-axis size, so both texts sit side by side at their natural
    // widths.
    r->tailleAxe = TailleAxePrincipal::min;
    t.monter(cree<StyleTexteDefaut>(corpsTexteElements(), enHaut(r)));
    RenduBoite* a = t.renduDe(t.parTexte("Grand"));
    RenduBoite* b = t.renduDe(t.parTexte("petit"));
    // Compares absolute baselines: each box's top plus its baseline offset must land on the same
    // y, although the two font sizes differ.
    EXPECT_NEAR(t.rectDe(t.parTexte("Grand")).y + *a->ligneDeBase(),
                t.rectDe(t.parTexte("petit")).y + *b->ligneDeBase(), 1e-9);
}

TEST(TexteElements, RetourALaLigneEtTailleSeche) {
    Testeur t({400, 400}, 1);
    const std::string texte = "Poulet braisé, alloco et sauce pimentée de la maison";
    // Caps the paragraph at 120 wide so the sentence has to wrap.
    t.monter(cree<StyleTexteDefaut>(corpsTexteElements(), enHaut(cree<BoiteContrainte>(Contraintes{0, 120, 0, infini},
                                                                          cree<TexteSimple>(texte), "c"))));
    RenduBoite* r = t.renduDe(t.parTexte(texte));
    EXPECT_EQ(r->taille().largeur, 120);
    // 72 is three lines of 24.
    EXPECT_GE(r->taille().hauteur, 72); // three lines or more
    // Whatever the number of lines, the height is a whole multiple of the 24 px line box.
    EXPECT_EQ(std::fmod(r->taille().hauteur, 24), 0);
    // Measuring without layout under the box's own constraints must give the size layout gave.
    EXPECT_EQ(r->tailleSeche(r->contraintes()), r->taille());
    EXPECT_EQ(r->hauteurMinIntrinseque(120), r->taille().hauteur);
    // An unbounded width puts the whole sentence on one 24 px line.
    EXPECT_EQ(r->hauteurMinIntrinseque(infini), 24);
    EXPECT_LE(r->largeurMinIntrinseque(infini), 120);
    EXPECT_EQ(r->taille().largeur, 120) << "measuring at other widths leaves the laid-out paragraph alone";
}

TEST(TexteElements, ReconstructionSansChangementEtChangementLocal) {
    Testeur t({600, 400}, 1.25);
    auto arbre = [](const std::string& prix) {
        return cree<StyleTexteDefaut>(
            corpsTexteElements(),
            enHaut(colonne(
                {cree<BoiteTaillee>(200.0, 24.0, cree<TexteSimple>(prix)), cree<TexteSimple>("Pied de page")},
                0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min)));
    };
    // Records the layout and paint counts after the first mount, so later mounts can be measured
    // against them.
    t.monter(arbre("12 500 F"));
    RenduBoite* prix = t.renduDe(t.parTexte("12 500 F"));
    RenduBoite* pied = t.renduDe(t.parTexte("Pied de page"));
    const int lp = prix->nombreMisesEnPage(), pp = prix->nombrePeintures(), lpied = pied->nombreMisesEnPage();
    // An identical tree must cause neither a new layout nor a new paint.
    t.monter(arbre("12 500 F"));
    EXPECT_EQ(prix->nombreMisesEnPage(), lp);
    EXPECT_EQ(prix->nombrePeintures(), pp);
    t.monter(arbre("13 000 F"));
    EXPECT_TRUE(t.parTexte("13 000 F"));
    EXPECT_EQ(t.renduDe(t.parTexte("13 000 F")), prix) << "same node, same box";
    // Only the changed text is laid out again, exactly once.
    EXPECT_EQ(prix->nombreMisesEnPage(), lp + 1);
    EXPECT_EQ(pied->nombreMisesEnPage(), lpied) << "the text sits in a tight box: its sibling is untouched";
}

// A display face's accent rises above a tight line box. When only what lies under the accent is
// painted again (a band above the title changes colour), the title is painted again over it, as in
// a frame made afresh; so is a shadow reaching past the box.
TEST(TexteElements, CeQuiDepasseDeLaLigneEstRepeintAvecCeQuiEstDessous) {
    for (const double r : {1.0, 1.5})
        for (const bool ombre : {false, true}) {
            SCOPED_TRACE(testing::Message() << "r = " << r << (ombre ? ", ombre" : ""));
            StyleTexte titre;
            titre.famille = "BowlbyOne";
            titre.taille = 32;
            titre.hauteur = 1.1;
            titre.interligneEgal = true;
            titre.couleur = QColor(0x10, 0x20, 0x4F);
            // The shadow is offset 6 upwards with a blur of 3, so it reaches above the text's box
            // into the band.
            if (ombre) titre.ombres = std::vector<OmbreTexte>{OmbreTexte{QColor(0, 0, 0, 160), {0, -6}, 3}};
            const auto arbre = [&](Couleur bande) {
                DecorationBoite d;
                d.couleur = bande;
                // The band covers y 0 to 19 and the title starts at y 20. Ink above the title's
                // box therefore overlaps the band.
                return cree<Pile>(Enfants{
                    cree<Positionne>(Bords{.gauche = 0, .haut = 0, .largeur = 200, .hauteur = 19},
                                     cree<BoiteDecoree>(d)),
                    cree<Positionne>(Bords{.gauche = 10, .haut = 20},
                                     cree<StyleTexteDefaut>(titre, cree<TexteSimple>("Équipe")))});
            };
            Testeur t({200, 80}, r);
            // The first mount paints the tinted band, and the second changes only the band's
            // colour to white, so only the area under it is repainted.
            t.monter(arbre(0xFFF3F5FB));
            t.monter(arbre(0xFFFFFFFF));
            // The incremental frame must match one produced without caches: no pixel may differ
            // and no layout difference may be reported.
            const Comparaison c = comparerSansCaches(t);
            EXPECT_EQ(c.pixels, 0);
            EXPECT_TRUE(c.miseEnPage.empty()) << c.miseEnPage;
        }
}
