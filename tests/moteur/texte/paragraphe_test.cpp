#include "moteur/texte/paragraphe.h"
#include "polices_essai.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace moteur;

namespace {

constexpr double infiniParagraphe = std::numeric_limits<double>::infinity();

StyleTexte styleParagraphe(const char* famille, double taille, std::optional<double> hauteurLigne = std::nullopt,
                 int graisse = 400) {
    StyleTexte s;
    s.famille = QString::fromUtf8(famille);
    s.taille = taille;
    s.graisse = graisse;
    if (hauteurLigne) s.hauteur = *hauteurLigne / taille;
    s.interligneEgal = true;
    return s;
}

StyleTexte corpsParagraphe() {
    return styleParagraphe("Figtree", 16, 24);
}

// The baseline a browser puts a text on: font ascent and descent rounded to whole pixels, the
// leading split with the top half floored (metrics of the fonts' own tables, in em).
double baseNavigateur(const QString& famille, double taille, double hauteurLigne) {
    const double montee = famille == "Figtree" ? 0.95 : 1.111328125;
    const double descente = famille == "Figtree" ? 0.25 : 0.455078125;
    const double a = std::floor(montee * taille + 0.5);
    const double d = std::floor(descente * taille + 0.5);
    return a + std::floor((hauteurLigne - a - d) / 2);
}

double largeurSeule(const QString& texte, StyleTexte s = corpsParagraphe()) {
    return Paragraphe(SpanTexte(texte, s)).largeurIntrinsequeMax();
}

class Texte : public ::testing::Test {
protected:
    void SetUp() override { essai::chargerPolices(); }
};

} // namespace

TEST_F(Texte, LignesDeBaseCommeLeNavigateur) {
    struct Cas {
        const char* famille;
        double taille;
        double hauteurLigne;
        int graisse;
    };
    const Cas cas[] = {
        {"Figtree", 16, 24, 400},   {"Figtree", 16, 24, 800},   {"Figtree", 12, 16, 600},
        {"Figtree", 14, 20, 400},   {"Figtree", 15, 22.5, 400}, {"Figtree", 36, 40, 800},
        {"BowlbyOne", 24, 32, 400}, {"BowlbyOne", 18, 20, 400}, {"BowlbyOne", 30, 36, 400},
        {"BowlbyOne", 26, 26, 400},
    };
    // The example everyone checks by hand: Figtree 16/24 sits 17 px below the top of its line.
    EXPECT_EQ(baseNavigateur("Figtree", 16, 24), 17);
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.famille) + " " + std::to_string(c.taille) + "/" +
                     std::to_string(c.hauteurLigne));
        // Three lines: each is exactly one line height, each baseline at the same place in its line.
        Paragraphe p(SpanTexte("Un\nDeux\nTrois", styleParagraphe(c.famille, c.taille, c.hauteurLigne, c.graisse)));
        p.mettreEnPage(1000);
        const double base = baseNavigateur(c.famille, c.taille, c.hauteurLigne);
        ASSERT_EQ(p.nombreLignes(), 3);
        EXPECT_DOUBLE_EQ(p.premiereLigneDeBase(), base);
        EXPECT_DOUBLE_EQ(p.derniereLigneDeBase(), 2 * c.hauteurLigne + base);
        EXPECT_DOUBLE_EQ(p.hauteur(), 3 * c.hauteurLigne);
        for (const MetriqueLigne& l : p.lignes()) {
            EXPECT_DOUBLE_EQ(l.hauteur, c.hauteurLigne);
            EXPECT_DOUBLE_EQ(l.montee, base);
        }
    }

    // Without a line height the line is the font's own ascent plus descent.
    Paragraphe naturel(SpanTexte("Addition", styleParagraphe("Figtree", 16)));
    naturel.mettreEnPage(infiniParagraphe);
    EXPECT_NEAR(naturel.premiereLigneDeBase(), 0.95 * 16, 1e-9);
    EXPECT_NEAR(naturel.hauteur(), 1.2 * 16, 1e-9);
}

TEST_F(Texte, StrutEtTaillesMelangees) {
    // A 13/19.5 text in the line box of a 15/22.5 one: the larger box, the larger text's baseline.
    OptionsParagraphe o;
    o.strut = Strut{QString("Figtree"), 15, 1.5, 400, true, false};
    Paragraphe avecStrut(SpanTexte("kg", styleParagraphe("Figtree", 13, 19.5)), o);
    avecStrut.mettreEnPage(infiniParagraphe);
    EXPECT_DOUBLE_EQ(avecStrut.hauteur(), 22.5);
    EXPECT_DOUBLE_EQ(avecStrut.premiereLigneDeBase(), baseNavigateur("Figtree", 15, 22.5));

    // A forced strut wins even over a taller text.
    o.strut = Strut{QString("Figtree"), 14, 20.0 / 14, 400, true, true};
    Paragraphe force(SpanTexte("Titre", styleParagraphe("BowlbyOne", 30, 36)), o);
    force.mettreEnPage(infiniParagraphe);
    EXPECT_DOUBLE_EQ(force.hauteur(), 20);
    EXPECT_DOUBLE_EQ(force.premiereLigneDeBase(), baseNavigateur("Figtree", 14, 20));

    // Spans of two sizes on one line: the highest ascent over the deepest descent.
    SpanTexte riche(
        "", corpsParagraphe(),
        {SpanTexte("12", styleParagraphe("BowlbyOne", 30, 36)), SpanTexte(" kg", styleParagraphe("Figtree", 14, 20))});
    Paragraphe melange(riche);
    melange.mettreEnPage(infiniParagraphe);
    const double grand = baseNavigateur("BowlbyOne", 30, 36);
    const double petit = baseNavigateur("Figtree", 14, 20);
    EXPECT_DOUBLE_EQ(melange.premiereLigneDeBase(), std::max(grand, petit));
    EXPECT_DOUBLE_EQ(melange.hauteur(), std::max(grand, petit) + std::max(36 - grand, 20 - petit));
}

TEST_F(Texte, JamaisDeCoupureAuxEspacesInsecables) {
    for (const QChar insecable : {QChar(0x202F), QChar(0x00A0)}) {
        SCOPED_TRACE(QString::number(insecable.unicode(), 16).toStdString());
        const QString montant = QString("1") + insecable + "500" + insecable + "000" + insecable + "F";
        const QString texte = "Reste " + montant + " pour la table";
        const double largeurMontant = largeurSeule(montant);
        Paragraphe p(SpanTexte(texte, corpsParagraphe()));
        // Narrower than the amount: every other break is taken, none inside the amount.
        p.mettreEnPage(largeurMontant - 10);
        const int debutMontant = int(texte.indexOf(montant));
        bool montantSeul = false;
        for (const MetriqueLigne& l : p.lignes()) {
            EXPECT_FALSE(l.debut > debutMontant && l.debut < debutMontant + montant.size()) << l.debut;
            if (l.debut == debutMontant) {
                montantSeul = true;
                EXPECT_NEAR(l.largeur, largeurMontant, 0.01);
            }
        }
        EXPECT_TRUE(montantSeul);
        EXPECT_TRUE(p.deborde());
        EXPECT_NEAR(p.largeurIntrinsequeMin(), largeurMontant, 0.01);
    }
    // An ordinary space is a break.
    Paragraphe ordinaire(SpanTexte("1 500 000 F", corpsParagraphe()));
    ordinaire.mettreEnPage(largeurSeule("1 500 000 F") - 10);
    EXPECT_EQ(ordinaire.nombreLignes(), 2);
}

TEST_F(Texte, LignesMaxAvecEllipseOuCoupe) {
    const QString texte = "Poulet braisé, alloco, sauce arachide et piment frais, servi avec une boisson";
    const double largeur = 150;
    struct Cas {
        Debordement debordement;
        std::optional<int> lignesMax;
        bool retour;
        int lignes;
    };
    const Cas cas[] = {
        {Debordement::coupe, 2, true, 2},
        {Debordement::ellipse, 2, true, 2},
        {Debordement::ellipse, std::nullopt, false, 1}, // one line cut by the width
        {Debordement::ellipse, 1, true, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(c.debordement) * 10 + c.lignesMax.value_or(0));
        OptionsParagraphe o;
        o.lignesMax = c.lignesMax;
        o.debordement = c.debordement;
        o.retourLigne = c.retour;
        Paragraphe p(SpanTexte(texte, corpsParagraphe()), o);
        p.mettreEnPage(largeur);
        EXPECT_EQ(p.nombreLignes(), c.lignes);
        EXPECT_DOUBLE_EQ(p.hauteur(), 24.0 * c.lignes);
        EXPECT_TRUE(p.aDepasseLignesMax());
        if (c.debordement == Debordement::ellipse) {
            ASSERT_TRUE(p.coupureEllipse());
            const int coupure = *p.coupureEllipse();
            EXPECT_GT(coupure, p.lignes().back().debut);
            // The kept start and the ellipsis fit in the width, and would not fit with one more word.
            EXPECT_LE(p.lignes().back().largeur, largeur);
            EXPECT_FALSE(p.deborde());
            const QString tenu = texte.mid(p.lignes().back().debut, coupure - p.lignes().back().debut);
            const int motSuivant = int(texte.indexOf(' ', coupure + 1));
            EXPECT_GT(
                largeurSeule(texte.mid(p.lignes().back().debut, motSuivant - p.lignes().back().debut) + "…"),
                largeur - 1);
            EXPECT_NEAR(p.lignes().back().largeur, largeurSeule(tenu + "…"), 0.01);
            // Positions past the ellipsis stay before it.
            EXPECT_EQ(p.positionPour(QPointF(largeur, p.hauteur() - 1)).decalage, coupure);
        } else {
            EXPECT_FALSE(p.coupureEllipse());
            EXPECT_TRUE(p.deborde()); // the painting is clipped to the box
        }
    }
    // A text that fits is left alone.
    OptionsParagraphe o;
    o.lignesMax = 1;
    o.debordement = Debordement::ellipse;
    Paragraphe court(SpanTexte("Poulet", corpsParagraphe()), o);
    court.mettreEnPage(largeur);
    EXPECT_FALSE(court.aDepasseLignesMax());
    EXPECT_FALSE(court.coupureEllipse());
    EXPECT_NEAR(court.largeur(), largeurSeule("Poulet"), 1e-9);
}

TEST_F(Texte, LargeursIntrinsequesEtEspacement) {
    Paragraphe p(SpanTexte("Un plat incontournable du midi", corpsParagraphe()));
    EXPECT_NEAR(p.largeurIntrinsequeMin(), largeurSeule("incontournable"), 0.01);
    p.mettreEnPage(infiniParagraphe);
    EXPECT_EQ(p.nombreLignes(), 1);
    EXPECT_NEAR(p.largeurIntrinsequeMax(), p.ligneLaPlusLongue(), 1e-9);
    EXPECT_NEAR(p.largeurIntrinsequeMax(), largeurSeule("Un plat incontournable") + largeurSeule(" du midi"),
                0.1);
    // Lines broken by hand: the widest of them.
    EXPECT_NEAR(Paragraphe(SpanTexte("Entrée\nPlat du jour", corpsParagraphe())).largeurIntrinsequeMax(),
                largeurSeule("Plat du jour"), 0.01);

    // Letter spacing is added after every character.
    StyleTexte espace = corpsParagraphe();
    espace.espacement = 2;
    EXPECT_NEAR(largeurSeule("Caisse", espace), largeurSeule("Caisse") + 6 * 2, 0.05);
}

TEST_F(Texte, LargeurAlignementEtCache) {
    const double w = largeurSeule("Total");
    struct Cas {
        AlignementTexte alignement;
        DirectionTexte direction;
        double fraction;
    };
    const Cas cas[] = {
        {AlignementTexte::gauche, DirectionTexte::gaucheDroite, 0},
        {AlignementTexte::droite, DirectionTexte::gaucheDroite, 1},
        {AlignementTexte::centre, DirectionTexte::gaucheDroite, 0.5},
        {AlignementTexte::debut, DirectionTexte::gaucheDroite, 0},
        {AlignementTexte::fin, DirectionTexte::gaucheDroite, 1},
        {AlignementTexte::debut, DirectionTexte::droiteGauche, 1},
        {AlignementTexte::fin, DirectionTexte::droiteGauche, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(c.alignement) * 10 + int(c.direction));
        OptionsParagraphe o;
        o.alignement = c.alignement;
        o.direction = c.direction;
        Paragraphe p(SpanTexte("Total", corpsParagraphe()), o);
        p.mettreEnPage(300, 300); // a tight width
        EXPECT_DOUBLE_EQ(p.largeur(), 300);
        EXPECT_NEAR(p.lignes()[0].gauche, (300 - w) * c.fraction, 0.01);
        EXPECT_NEAR(p.curseur({0}).left(), p.lignes()[0].gauche,
                    0.01); // a word of Latin letters runs left to right
    }

    // A loose width: the paragraph is as wide as its text; once lines wrap, as wide as allowed.
    Paragraphe p(SpanTexte("Total à payer", corpsParagraphe()));
    p.mettreEnPage(500);
    EXPECT_NEAR(p.largeur(), p.largeurIntrinsequeMax(), 1e-9);
    EXPECT_EQ(p.nombreMisesEnPage(), 1);
    p.mettreEnPage(500);
    p.mettreEnPage(800); // same lines, nothing is laid out again
    EXPECT_EQ(p.nombreMisesEnPage(), 1);
    p.mettreEnPage(60);
    EXPECT_EQ(p.nombreMisesEnPage(), 2);
    EXPECT_EQ(p.nombreLignes(), 2);
    EXPECT_DOUBLE_EQ(p.largeur(), 60);

    // Justified lines fill the width, the last one does not.
    OptionsParagraphe j;
    j.alignement = AlignementTexte::justifie;
    Paragraphe justifie(SpanTexte("Le plat du jour est servi avec du riz et une boisson", corpsParagraphe()), j);
    justifie.mettreEnPage(200);
    ASSERT_GE(justifie.nombreLignes(), 2);
    const MetriqueLigne& premiere = justifie.lignes().front();
    EXPECT_NEAR(justifie.curseur({premiere.fin - 1}).left(), 200, 0.01); // before its hanging space
    EXPECT_DOUBLE_EQ(premiere.largeur, 200);
    EXPECT_LT(justifie.lignes().back().largeur, 190);
    EXPECT_NEAR(justifie.curseur({int(justifie.textePlat().size())}).left(), justifie.lignes().back().largeur,
                0.01);
}

TEST_F(Texte, SelectionCurseurEtPositionsSurDeuxLignes) {
    const QString texte = "Bonjour tout le monde";
    Paragraphe p(SpanTexte(texte, corpsParagraphe()));
    p.mettreEnPage(largeurSeule("Bonjour tout") + 10);
    ASSERT_EQ(p.nombreLignes(), 2);
    const int coupure = p.lignes()[1].debut;
    ASSERT_EQ(coupure, int(texte.indexOf("le")));
    EXPECT_FALSE(p.lignes()[0].finDure);
    EXPECT_TRUE(p.lignes()[1].finDure);

    // Whole text: one box per line, each as tall as its line.
    const std::vector<QRectF> tout = p.boitesSelection(0, int(texte.size()));
    ASSERT_EQ(tout.size(), 2u);
    const double finLigne = largeurSeule("Bonjour tout le") - largeurSeule("le"); // its space included
    EXPECT_DOUBLE_EQ(tout[0].top(), 0);
    EXPECT_DOUBLE_EQ(tout[0].height(), 24);
    EXPECT_NEAR(tout[0].left(), 0, 1e-9);
    EXPECT_NEAR(tout[0].right(), finLigne, 0.05);
    EXPECT_NEAR(tout[1].left(), 0, 1e-9);
    EXPECT_DOUBLE_EQ(tout[1].top(), 24);
    EXPECT_NEAR(tout[1].width(), largeurSeule("le monde"), 0.01);
    // "tout le": the end of the first line and the start of the second.
    const std::vector<QRectF> milieu = p.boitesSelection(8, coupure + 2);
    ASSERT_EQ(milieu.size(), 2u);
    EXPECT_NEAR(milieu[0].left(), largeurSeule("Bonjour t") - largeurSeule("t"), 0.05);
    EXPECT_NEAR(milieu[1].width(), largeurSeule("le"), 0.01);

    // The break offset is the end of the first line upstream and the start of the second downstream.
    EXPECT_EQ(p.curseur({coupure, Affinite::aval}), QRectF(0, 24, 0, 24));
    const QRectF amont = p.curseur({coupure, Affinite::amont});
    EXPECT_DOUBLE_EQ(amont.top(), 0);
    EXPECT_NEAR(amont.left(), finLigne, 0.05);
    EXPECT_NEAR(p.curseur({3}).left(), largeurSeule("Bon"), 0.01);
    EXPECT_NEAR(p.curseur({int(texte.size())}).left(), largeurSeule("le monde"), 0.01);

    // Hit tests: past the end of the first line, at the start of the second, inside a word, outside.
    EXPECT_EQ(p.positionPour(QPointF(1000, 10)), (PositionTexte{coupure, Affinite::amont}));
    EXPECT_EQ(p.positionPour(QPointF(-5, 30)), (PositionTexte{coupure, Affinite::aval}));
    EXPECT_EQ(p.positionPour(QPointF(largeurSeule("Bon") + 1, 12)).decalage, 3);
    EXPECT_EQ(p.positionPour(QPointF(1000, 1000)), (PositionTexte{int(texte.size()), Affinite::aval}));
    EXPECT_EQ(p.positionPour(QPointF(-5, -5)).decalage, 0);

    EXPECT_EQ(p.limitesMot(2), (PlageTexte{0, 7}));
    EXPECT_EQ(p.limitesMot(7), (PlageTexte{7, 8}));
    EXPECT_EQ(p.limitesMot(int(texte.size())), (PlageTexte{16, int(texte.size())}));
}

TEST_F(Texte, TexteVideEtRetoursALaLigne) {
    Paragraphe vide(SpanTexte("", corpsParagraphe()));
    vide.mettreEnPage(200);
    EXPECT_EQ(vide.nombreLignes(), 1);
    EXPECT_DOUBLE_EQ(vide.hauteur(), 24);
    EXPECT_DOUBLE_EQ(vide.premiereLigneDeBase(), 17);
    EXPECT_DOUBLE_EQ(vide.largeur(), 0);
    EXPECT_TRUE(vide.boitesSelection(0, 0).empty());
    EXPECT_EQ(vide.curseur({0}), QRectF(0, 0, 0, 24));

    Paragraphe deux(SpanTexte("Note :\n", corpsParagraphe()));
    deux.mettreEnPage(200);
    ASSERT_EQ(deux.nombreLignes(), 2); // the line after the break, empty
    EXPECT_TRUE(deux.lignes()[0].finDure);
    EXPECT_EQ(deux.curseur({7}), QRectF(0, 24, 0, 24));
    EXPECT_EQ(deux.positionPour(QPointF(500, 5)).decalage, 6); // before the break, not after
}
