// A short text shaped once is shared by later paragraphs of the same text and runs: they must lay
// out, answer and paint exactly as the first one did, and leave the shared line where it no longer
// holds (narrower widths, ellipsis). A text too long to be shared is the reference.
#include "moteur/texte/paragraphe.h"
#include "polices_essai.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <tuple>

using namespace moteur;

namespace {

StyleTexte corps(QColor couleur = Qt::black) {
    StyleTexte s;
    s.famille = QString("Figtree");
    s.taille = 16;
    s.hauteur = 1.5;
    s.interligneEgal = true;
    s.couleur = couleur;
    return s;
}

QImage peindre(const Paragraphe& p, double r) {
    QImage image(int(240 * r), int(100 * r), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(r);
    image.fill(Qt::white);
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    p.peindre(peintre, QPointF(10.3, 7.7));
    return image;
}

class LignesPartagees : public ::testing::Test {
protected:
    void SetUp() override { essai::chargerPolices(); }
};

} // namespace

TEST_F(LignesPartagees, UnTexteDejaFaconneSeMetEnPageEtSePeintCommeLePremier) {
    struct Cas {
        QString texte;
        OptionsParagraphe options;
        double largeur;
    };
    OptionsParagraphe centre;
    centre.alignement = AlignementTexte::centre;
    OptionsParagraphe ellipse;
    ellipse.debordement = Debordement::ellipse;
    const Cas cas[] = {
        {QString::fromUtf8("Table 12"), {}, 200},
        {QString::fromUtf8("12\u202F500\u00A0F"), centre, 200}, // fallback glyphs, centred
        {QString::fromUtf8("Jus d’orange  "), ellipse, 200},    // trailing spaces
    };
    for (double r : {1.0, 1.25, 1.5}) {
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.texte.toStdString() + " r=" + std::to_string(r));
            SpanTexte texte(c.texte, corps(QColor(0x10, 0x20, 0x4F)),
                            {SpanTexte(QString::fromUtf8(" ✓"), corps(Qt::red))});
            Paragraphe premier(texte, c.options);
            premier.mettreEnPage(c.largeur);
            Paragraphe second(texte, c.options);
            second.mettreEnPage(c.largeur);
            EXPECT_EQ(second.largeur(), premier.largeur());
            EXPECT_EQ(second.hauteur(), premier.hauteur());
            EXPECT_EQ(second.premiereLigneDeBase(), premier.premiereLigneDeBase());
            ASSERT_EQ(second.nombreLignes(), 1);
            EXPECT_EQ(second.lignes()[0].largeur, premier.lignes()[0].largeur);
            EXPECT_EQ(second.lignes()[0].gauche, premier.lignes()[0].gauche);
            EXPECT_EQ(second.curseur({3}), premier.curseur({3}));
            EXPECT_EQ(second.boitesSelection(1, 5), premier.boitesSelection(1, 5));
            EXPECT_EQ(second.positionPour({30, 10}), premier.positionPour({30, 10}));
            EXPECT_EQ(peindre(second, r), peindre(premier, r));
            // Too long to be shared (hanging spaces change nothing else): painted from its own layout.
            SpanTexte longue = texte;
            longue.enfants.push_back(SpanTexte(QString(70, QLatin1Char(' ')), corps()));
            Paragraphe propre(longue, c.options);
            propre.mettreEnPage(c.largeur);
            EXPECT_EQ(propre.largeur(), premier.largeur());
            EXPECT_EQ(peindre(propre, r), peindre(premier, r));
        }
    }
}

TEST_F(LignesPartagees, PlusEtroitOuAEllipserLeTexteEstMisEnPageDeNouveau) {
    const SpanTexte texte(QString::fromUtf8("Poulet braisé sauce arachide"), corps());
    Paragraphe large(texte);
    large.mettreEnPage(1000);
    ASSERT_EQ(large.nombreLignes(), 1);
    const double w = large.ligneLaPlusLongue();

    // Narrower than the text: it wraps, though its one-line shape is known.
    Paragraphe etroit(texte);
    etroit.mettreEnPage(w / 2);
    EXPECT_GE(etroit.nombreLignes(), 2);
    EXPECT_EQ(etroit.largeur(), w / 2);

    // One line only, too narrow: ellipsized, whatever was shared.
    OptionsParagraphe o;
    o.debordement = Debordement::ellipse;
    Paragraphe coupe(texte, o);
    coupe.mettreEnPage(w - 20);
    EXPECT_TRUE(coupe.coupureEllipse().has_value());
    EXPECT_LE(coupe.ligneLaPlusLongue(), w - 20 + 1e-6);

    // Back to a width where the shared line holds: the same as the first paragraph.
    coupe.mettreEnPage(1000);
    EXPECT_FALSE(coupe.coupureEllipse().has_value());
    EXPECT_EQ(coupe.ligneLaPlusLongue(), w);
    EXPECT_EQ(peindre(coupe, 1.25), peindre(large, 1.25));
}

TEST_F(LignesPartagees, UnTexteRepliDejaPoseALaMemeLargeurEstRepris) {
    // Product names wrapped in a tile: the same text at the same width is laid out once.
    struct Cas {
        const char* nom;
        OptionsParagraphe options;
        int lignes;
    };
    OptionsParagraphe centre;
    centre.alignement = AlignementTexte::centre;
    OptionsParagraphe deuxLignes; // the third line is dropped, and clipped
    deuxLignes.lignesMax = 2;
    OptionsParagraphe ellipse; // fits on its two lines: no ellipsis
    ellipse.lignesMax = 2;
    ellipse.debordement = Debordement::ellipse;
    const Cas cas[] = {{"gauche", {}, 4}, {"centre", centre, 4}, {"deux lignes", deuxLignes, 2}};
    const SpanTexte texte(QString::fromUtf8("Jus d’orange pressée grand verre"),
                          corps(QColor(0x10, 0x20, 0x4F)));
    for (double r : {1.25, 1.5}) {
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(c.nom) + " r=" + std::to_string(r));
            Paragraphe premier(texte, c.options);
            premier.mettreEnPage(90.5);
            ASSERT_EQ(premier.nombreLignes(), c.lignes);
            Paragraphe second(texte, c.options);
            second.mettreEnPage(90.5);
            EXPECT_EQ(second.taille(), premier.taille());
            EXPECT_EQ(second.deborde(), premier.deborde());
            EXPECT_EQ(second.aDepasseLignesMax(), premier.aDepasseLignesMax());
            ASSERT_EQ(second.nombreLignes(), premier.nombreLignes());
            for (int i = 0; i < premier.nombreLignes(); ++i) {
                const MetriqueLigne &a = premier.lignes()[i], &b = second.lignes()[i];
                EXPECT_EQ(std::tie(b.debut, b.fin, b.finDure, b.gauche, b.largeur, b.ligneDeBase),
                          std::tie(a.debut, a.fin, a.finDure, a.gauche, a.largeur, a.ligneDeBase))
                    << i;
            }
            EXPECT_EQ(second.curseur({14, Affinite::amont}), premier.curseur({14, Affinite::amont}));
            EXPECT_EQ(second.boitesSelection(2, 20), premier.boitesSelection(2, 20));
            EXPECT_EQ(second.positionPour({40, 30}), premier.positionPour({40, 30}));
            EXPECT_EQ(peindre(second, r), peindre(premier, r));
            // Painted from a layout of its own (too long to be shared): the same pixels.
            SpanTexte longue = texte;
            longue.enfants.push_back(SpanTexte(QString(70, QLatin1Char(' ')), corps()));
            Paragraphe propre(longue, c.options);
            propre.mettreEnPage(90.5);
            ASSERT_EQ(propre.nombreLignes(), premier.nombreLignes());
            EXPECT_EQ(peindre(propre, r), peindre(premier, r));
        }
    }
    // Another width breaks elsewhere; with an ellipsis allowed the lines are not those of the clip.
    Paragraphe large(texte);
    large.mettreEnPage(160);
    EXPECT_LT(large.nombreLignes(), 4);
    Paragraphe coupe(texte, ellipse);
    coupe.mettreEnPage(90.5);
    EXPECT_TRUE(coupe.coupureEllipse().has_value());
    EXPECT_EQ(coupe.nombreLignes(), 2);
}

TEST_F(LignesPartagees, LesLignesNeDependentQueDuTexteEtDeLaLargeur) {
    // A "4" in the display face reaches past its advance: laid out at its own intrinsic width (what
    // a parent sizing it to its text offers), a text stays on one line, whether the paragraph or
    // another of the same text was laid out wider before or not.
    StyleTexte affiche;
    affiche.famille = QString("BowlbyOne");
    affiche.taille = 24;
    StyleTexte gras = corps();
    gras.taille = 14;
    gras.graisse = 700;
    OptionsParagraphe ellipse;
    ellipse.debordement = Debordement::ellipse;
    struct Cas {
        SpanTexte texte;
        OptionsParagraphe options;
    };
    const Cas cas[] = {
        {SpanTexte(QString("Table 4"), affiche), {}},
        {SpanTexte(QString("Table 4"), affiche), ellipse},
        {SpanTexte(QString::fromUtf8("à l’instant"), gras), {}},
        {SpanTexte(QString::fromUtf8("Table 4\nTable 14"), affiche), {}}, // broken by hand, not shared
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte.textePlat().toStdString() + (c.options.debordement == Debordement::ellipse ? " …" : ""));
        const double w = Paragraphe(c.texte, c.options).largeurIntrinsequeMax();
        Paragraphe::oublierLignesPartagees();
        Paragraphe neuf(c.texte, c.options);
        neuf.mettreEnPage(w);
        Paragraphe apresPlusLarge(c.texte, c.options);
        apresPlusLarge.mettreEnPage(400);
        apresPlusLarge.mettreEnPage(w);
        Paragraphe partage(c.texte, c.options);
        partage.mettreEnPage(w);
        const int lignes = int(c.texte.textePlat().count('\n')) + 1;
        for (const Paragraphe* p : {&neuf, &apresPlusLarge, &partage}) {
            EXPECT_EQ(p->nombreLignes(), lignes);
            EXPECT_FALSE(p->coupureEllipse().has_value());
            EXPECT_EQ(p->taille(), neuf.taille());
            EXPECT_EQ(peindre(*p, 1.5), peindre(neuf, 1.5));
        }
        // A little narrower than its advances, it breaks (or is ellipsized) as before.
        Paragraphe etroit(c.texte, c.options);
        etroit.mettreEnPage(w - 1);
        EXPECT_TRUE(etroit.nombreLignes() > lignes || etroit.coupureEllipse());
    }
}
