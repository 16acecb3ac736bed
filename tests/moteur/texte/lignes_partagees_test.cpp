// A short text shaped once is shared by later paragraphs of the same text and runs: they must lay
// out, answer and paint exactly as the first one did, and leave the shared line where it no longer
// holds (narrower widths, ellipsis). A text too long to be shared is the reference.
#include "moteur/texte/paragraphe.h"
#include "polices_essai.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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
    QImage image(int(240 * r), int(60 * r), QImage::Format_ARGB32_Premultiplied);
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
