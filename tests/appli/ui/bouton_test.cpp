// Buttons (variants, sizes, pressing, disabled) and badges.
#include "kit_essai.h"
#include "ui/bouton.h"
#include "ui/opacite.h"
#include "ui/texte.h"

#include "moteur/base/accrochage.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"

using namespace essai_kit;
using moteur::Cle;
using moteur::Testeur;

namespace {

// Every test in this fixture calls chargerPolices first, because the checks below measure label
// rects and read the label's style sizes.
class KitBouton : public ::testing::Test {
protected:
    void SetUp() override { chargerPolices(); }
};

// The text element (not the button, which shows its label too).
moteur::Noeud* noeudTexte(Testeur& t, const std::string& s) {
    // typeid compares exact dynamic types, so only a Texte element matches, never a subclass; the
    // shown text must equal s exactly.
    return t.trouver([&](moteur::Noeud& n) {
        return typeid(n.element()) == typeid(Texte) && n.element().texteAffiche() == s;
    });
}
moteur::Rect rectTexte(Testeur& t, const std::string& s) {
    return t.rectDe(noeudTexte(t, s));
}

} // namespace

TEST_F(KitBouton, VariantesEtTailles) {
    // Each row gives the expected button height, the side padding between the button's edge and
    // its label not counting the border, and the label's font size.
    const struct {
        Variante v;
        TailleBouton taille;
        double hauteur, retrait, police;
    } cas[] = {
        {Variante::principal, TailleBouton::grand, 48, 20, 18},
        {Variante::principal, TailleBouton::normal, 48, 20, 16},
        {Variante::secondaire, TailleBouton::grand, 44, 16, 18},
        {Variante::danger, TailleBouton::grand, 56, 20, 18},
        {Variante::danger, TailleBouton::normal, 48, 16, 16},
        {Variante::bleu, TailleBouton::grand, 56, 20, 18},
        {Variante::discret, TailleBouton::normal, 48, 16, 16},
    };
    for (const auto& c : cas)
        for (double r : {1.0, 1.25, 1.75}) {
            // Variants and sizes are traced as their int values alongside the ratio.
            SCOPED_TRACE(testing::Message() << int(c.v) << " " << int(c.taille) << " à r = " << r);
            Testeur t({400, 200}, r);
            t.monter(place(10, 10,
                           moteur::cree<Bouton>(ChampsBouton{
                               .libelle = "Valider", .variante = c.v, .taille = c.taille, .onTap = [] {}})));
            const moteur::Rect b = t.rectDe(t.parType<Bouton>()), l = rectTexte(t, "Valider");
            EXPECT_EQ(b.hauteur, c.hauteur);
            // The side padding plus the border, on whole device pixels.
            const double bord =
                moteur::epaisseurEntiere(Bouton::apparence(c.v, c.taille).epaisseurBordure, r);
            // The inset is the padding plus the border snapped to whole device pixels; for a
            // border of 2 at r = 1.25 that is 2 device pixels, 1.6 logical, so a padding of 20
            // expects 21.6.
            EXPECT_NEAR(l.x - b.x, c.retrait + bord, 1e-9);
            EXPECT_NEAR(b.droite() - l.droite(), c.retrait + bord, 1e-9);
            // The static_cast depends on noeudTexte having matched the exact type Texte.
            const auto& e = static_cast<const Texte&>(noeudTexte(t, "Valider")->element());
            EXPECT_EQ(e.style->taille, c.police);
        }
    // A discreet button shows only its label: no border, no background.
    Testeur t({400, 200}, 1);
    t.monter(place(10, 10,
                   moteur::cree<Bouton>(
                       ChampsBouton{.libelle = "Annuler", .variante = Variante::discret, .onTap = [] {}})));
    // Both points lie inside the 10,10-placed button, near its left edge and its top-left corner,
    // where a border or a fill would paint; white means neither is painted.
    EXPECT_TRUE(blanc(t.pixelLogique(11, 34)));
    EXPECT_TRUE(blanc(t.pixelLogique(12, 12)));
}

TEST_F(KitBouton, HauteurEtLargeur) {
    Testeur t({400, 200}, 1.5);
    t.monter(
        place(0, 0,
              moteur::cree<Bouton>(ChampsBouton{
                  .libelle = "Court", .variante = Variante::secondaire, .hauteur = 40, .onTap = [] {}})));
    // The explicit height of 40 takes the place of the secondary variant's 44.
    EXPECT_EQ(t.rectDe(t.parType<Bouton>()).hauteur, 40);
    const double contenu = rectTexte(t, "Court").largeur;
    // At r = 1.5 a border of 2 snaps to 3 device pixels, still 2 logical, so the width is the
    // label plus 16 padding and 2 border on each side.
    EXPECT_NEAR(t.rectDe(t.parType<Bouton>()).largeur, contenu + 2 * (16 + 2), 1e-9);
    // Full width where the space is loose.
    t.monter(place(
        0, 0,
        moteur::cree<moteur::Aligner>(
            moteur::Alignement::centre(),
            moteur::cree<Bouton>(ChampsBouton{
                .libelle = "Large", .variante = Variante::bleu, .pleineLargeur = true, .onTap = [] {}})),
        300, 100));
    // Centred, the button gets loose constraints, yet with pleineLargeur it takes the full 300.
    EXPECT_EQ(t.rectDe(t.parType<Bouton>()).largeur, 300);
    // A long label on two lines grows the button past its minimum height.
    t.monter(place(0, 0,
                   moteur::cree<Bouton>(ChampsBouton{.libelle = "Un libellé bien trop long pour une ligne",
                                                     .variante = Variante::secondaire,
                                                     .hauteur = 40,
                                                     .onTap = [] {}}),
                   150));
    // The 150-wide space makes the label wrap.
    EXPECT_GT(t.rectDe(t.parType<Bouton>()).hauteur, 40);
}

// Pressed, a principal button moves 2 px down and right over 80 ms while its shadow shrinks at once.
TEST_F(KitBouton, EnfoncementEtDesactive) {
    // taps counts onTap calls over both mounts, so the disabled mount can be seen adding none.
    int taps = 0;
    Testeur t({400, 200}, 1);
    auto monter = [&](bool actif) {
        ChampsBouton c{.libelle = "Encaisser", .variante = Variante::principal};
        // Leaving onTap empty is what gives the disabled button of the second half.
        if (actif) c.onTap = [&] { ++taps; };
        t.monter(place(10, 10, moteur::cree<Bouton>(c)));
    };
    monter(true);
    auto* tr = dynamic_cast<moteur::RenduTransformation*>(t.renduDe(t.parType<moteur::Transformation>()));
    ASSERT_NE(tr, nullptr);
    const moteur::Rect b = t.rectDe(t.parType<Bouton>());
    // Shadow (4, 4): ink just right of the box's bottom-right corner.
    EXPECT_TRUE(proche(t.pixelLogique(b.droite() + 3, b.y + 24), QColor(0x10, 0x20, 0x4F)));
    t.appuyer({b.x + 30, b.y + 20});
    // 40 ms is halfway through the 80 ms press, so the offset lies strictly between 0 and 2.
    t.avancer(std::chrono::milliseconds(40));
    EXPECT_GT(tr->effective().dx(), 0);
    EXPECT_LT(tr->effective().dx(), 2);
    t.avancer(std::chrono::milliseconds(60));
    // At 100 ms the press has finished: offset 2 on both axes.
    EXPECT_EQ(tr->effective().dx(), 2);
    EXPECT_EQ(tr->effective().dy(), 2);
    // The shadow's outer edge stays put: box moved by 2, shadow offset 2.
    EXPECT_TRUE(proche(t.pixelLogique(b.droite() + 3, b.y + 24), QColor(0x10, 0x20, 0x4F)));
    // The shadow's outer edge stays at the original right edge + 4, so 4.5 past it is page.
    EXPECT_TRUE(blanc(t.pixelLogique(b.droite() + 4.5, b.y + 24)));
    t.relacher({b.x + 30, b.y + 20});
    t.avancer(std::chrono::milliseconds(100));
    // Releasing fires onTap once, and 100 ms later the offset has returned to 0.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tr->effective().dx(), 0);

    // Disabled: half opacity, no movement, no tap.
    monter(false);
    // Looked up after the remount, as the earlier pointers belong to the previous tree.
    auto* o = dynamic_cast<kit::RenduOpacite*>(t.renduDe(t.parType<::Opacite>()));
    // 128 is half opacity, the same alpha an Opacite of 0.5 gives.
    EXPECT_EQ(o->alpha(), 128);
    tr = dynamic_cast<moteur::RenduTransformation*>(t.renduDe(t.parType<moteur::Transformation>()));
    t.appuyer({b.x + 30, b.y + 20});
    t.avancer(std::chrono::milliseconds(100));
    EXPECT_EQ(tr->effective().dx(), 0);
    t.relacher({b.x + 30, b.y + 20});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(t.erreurs.empty());
}

TEST_F(KitBouton, Badges) {
    // The same layout and style checks run for each badge colour.
    for (CouleurBadge c : {CouleurBadge::vert, CouleurBadge::rouge, CouleurBadge::jaune, CouleurBadge::bleu,
                           CouleurBadge::gris}) {
        Testeur t({200, 100}, 1.25);
        t.monter(place(10, 10, moteur::cree<Badge>("Payée", c)));
        const moteur::Rect b = t.rectDe(t.parType<Badge>()), l = rectTexte(t, "Payée");
        EXPECT_NEAR(l.x - b.x, 8, 1e-9);
        EXPECT_NEAR(b.droite() - l.droite(), 8, 1e-9);
        EXPECT_EQ(b.hauteur, 20);
        const auto& e = static_cast<const Texte&>(noeudTexte(t, "Payée")->element());
        EXPECT_EQ(e.style->taille, 12);
        EXPECT_EQ(e.style->graisse, 800);
        // couleurs(c) is a pair: its second is the label colour, its first the background read
        // just inside the badge.
        EXPECT_EQ(e.style->couleur, Badge::couleurs(c).second.qt());
        EXPECT_TRUE(proche(t.pixelLogique(b.x + 3, b.y + 10), Badge::couleurs(c).first.qt()));
    }
}
