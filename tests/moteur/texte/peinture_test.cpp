#include "moteur/texte/paragraphe.h"
#include "polices_essai.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace moteur;

namespace {

constexpr double r = 1.5;

StyleTexte corpsPeinture(int graisse = 400) {
    StyleTexte s;
    s.famille = QString("Figtree");
    s.taille = 16;
    s.hauteur = 1.5;
    s.interligneEgal = true;
    s.graisse = graisse;
    s.couleur = QColor(Qt::black);
    return s;
}

// Device-pixel box of the pixels that pass `garder`; empty when none does.
QRect boite(const QImage& image, const std::function<bool(QRgb)>& garder) {
    QRect b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (garder(image.pixel(x, y))) b |= QRect(x, y, 1, 1);
    return b;
}

bool encre(QRgb p) {
    return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110;
}
bool rougePeinture(QRgb p) {
    return qRed(p) - qGreen(p) > 60 && qRed(p) - qBlue(p) > 60;
}

QImage peindrePeinture(const Paragraphe& p, QPointF origine) {
    QImage image(int(200 * r), int(60 * r), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(r);
    image.fill(Qt::white);
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    p.peindre(peintre, origine);
    return image;
}

class Peinture : public ::testing::Test {
protected:
    void SetUp() override { essai::chargerPolices(); }
};

} // namespace

TEST_F(Peinture, GlyphesDecorationsEtOmbresAuBonEndroitEnR15) {
    const QPointF origine(10, 20);
    const double base = 20 + 17; // the line's baseline, logical pixels
    struct Cas {
        const char* nom;
        std::function<void(StyleTexte&)> regler;
        std::function<void(const QImage&, const QRect& texte, double largeur)> verifier;
    };
    const Cas cas[] = {
        {"simple", [](StyleTexte&) {},
         [&](const QImage&, const QRect& t, double largeur) {
             // Capitals stand on the baseline, inside the paragraph's box.
             EXPECT_GE(t.left(), int(origine.x() * r) - 1);
             EXPECT_LE(t.right(), int((origine.x() + largeur) * r) + 1);
             EXPECT_GE(t.top(), int(origine.y() * r));
             EXPECT_NEAR(t.bottom() + 1, base * r, 1.0);
             EXPECT_NEAR(t.top(), (base - 0.7 * 16) * r, 2.0); // cap height of Figtree
         }},
        {"soulignee", [](StyleTexte& s) { s.decoration = Decoration::soulignee; },
         [&](const QImage& image, const QRect& t, double) {
             // A bar from 1.6 px to 2.4 px under the baseline, along the whole text.
             EXPECT_NEAR(t.bottom() + 1, (base + 2.4) * r, 1.0);
             const int y = int((base + 2.0) * r);
             for (int x = t.left() + 2; x < t.right() - 1; ++x)
                 EXPECT_TRUE(encre(image.pixel(x, y))) << x;
         }},
        {"barree", [](StyleTexte& s) { s.decoration = Decoration::barree; },
         [&](const QImage& image, const QRect& t, double) {
             EXPECT_NEAR(t.bottom() + 1, base * r, 1.0);
             const int y = int((base - 4.4) * r); // middle of the bar, 4.8 to 4.0 px above the baseline
             for (int x = t.left() + 2; x < t.right() - 1; ++x)
                 EXPECT_TRUE(encre(image.pixel(x, y))) << x;
         }},
        {"ombre",
         [](StyleTexte& s) {
             s.ombres = std::vector<OmbreTexte>{{QColor(Qt::red), QPointF(3, 3), 0}};
         },
         [&](const QImage& image, const QRect& t, double) {
             const QRect o = boite(image, rougePeinture);
             ASSERT_FALSE(o.isEmpty());
             EXPECT_NEAR(o.right() - t.right(), 3 * r, 1.0);
             EXPECT_NEAR(o.bottom() - t.bottom(), 3 * r, 1.0);
         }},
        {"ombre floue",
         [](StyleTexte& s) {
             s.ombres = std::vector<OmbreTexte>{{QColor(Qt::red), QPointF(0, 0), 6}};
         },
         [&](const QImage& image, const QRect& t, double) {
             // The blur (deviation 0.57735 × 6 + 0.5 ≈ 4 px) spreads the shadow well past the glyphs.
             const QRect o = boite(image, [](QRgb p) { return qGreen(p) < 250 && qRed(p) > qGreen(p); });
             ASSERT_FALSE(o.isEmpty());
             EXPECT_LT(o.left(), t.left() - 4);
             EXPECT_GT(o.bottom(), t.bottom() + 4);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        StyleTexte s = corpsPeinture();
        c.regler(s);
        Paragraphe p(SpanTexte("BONSOIR", s));
        p.mettreEnPage(200);
        const QImage image = peindrePeinture(p, origine);
        const QRect texte = boite(image, encre);
        ASSERT_FALSE(texte.isEmpty());
        c.verifier(image, texte, p.largeur());
    }
}

TEST_F(Peinture, CoupeAuxBordsQuandLeTexteDeborde) {
    OptionsParagraphe o;
    o.lignesMax = 1;
    Paragraphe p(SpanTexte("Poulet braisé et alloco", corpsPeinture()), o);
    p.mettreEnPage(80);
    ASSERT_TRUE(p.deborde());
    const QImage image = peindrePeinture(p, QPointF(10, 10));
    const QRect texte = boite(image, encre);
    ASSERT_FALSE(texte.isEmpty());
    EXPECT_LE(texte.bottom(), int((10 + 24) * r)); // the second line is not painted
    EXPECT_LE(texte.right(), int((10 + 80) * r));
}

TEST_F(Peinture, LesEspacesFinesViennentDeLaPoliceDeSecours) {
    // The bundled faces lack U+202F; the fixed fallback draws it, at its regular weight whatever the
    // text's, so amounts measure the same everywhere.
    const FacePolice& secours = Polices::face(Polices::familleSecours(), 400);
    ASSERT_TRUE(secours.couvre(0x202F));
    ASSERT_EQ(secours.brute().familyName(), "DejaVu Sans");
    QRawFont dejavu = QRawFont::fromFont(Polices::police(Polices::familleSecours(), 400, 16));
    const double attendue = dejavu
                                .advancesForGlyphIndexes(dejavu.glyphIndexesForString(QString(QChar(0x202F))),
                                                         QRawFont::UseDesignMetrics)
                                .value(0)
                                .x();
    ASSERT_GT(attendue, 1);

    struct Cas {
        const char* famille;
        int graisse;
    };
    for (const Cas c : {Cas{"Figtree", 400}, Cas{"Figtree", 800}, Cas{"BowlbyOne", 400}}) {
        SCOPED_TRACE(std::string(c.famille) + " " + std::to_string(c.graisse));
        EXPECT_FALSE(Polices::face(c.famille, c.graisse).couvre(0x202F));
        StyleTexte s = corpsPeinture(c.graisse);
        s.famille = QString(c.famille);
        const double avec =
            Paragraphe(SpanTexte(QString("1") + QChar(0x202F) + "500", s)).largeurIntrinsequeMax();
        const double sans = Paragraphe(SpanTexte("1500", s)).largeurIntrinsequeMax();
        EXPECT_NEAR(avec - sans, attendue, 0.05);
    }
    EXPECT_EQ(Polices::resoudre("BowlbyOne"), "Bowlby One");
    EXPECT_EQ(Polices::face("BowlbyOne", 400).brute().familyName(), "Bowlby One");
    EXPECT_EQ(Polices::face("Figtree", 800).brute().styleName(), "ExtraBold");
}

// The glyphs painted from the paragraph's cached runs land on the same device subpixels as
// QTextLayout::draw puts them, at fractional ratios and fractional origins too.
TEST_F(Peinture, LesGlyphesTombentOuQTextLayoutLesPose) {
    const QString textes[] = {QString("Table 12"), QString::fromUtf8("Jus d’orange"),
                              QString("WAVE AVAL 1234567890"), QString("ffi Tj LT.")};
    const QPointF origines[] = {{10, 20},    {10.3, 7.7},  {3.33, 4.9},
                                {0.7, 2.99}, {6.03, 5.01}, {17.171875, 11.0078125}};
    for (double ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        for (const QString& texte : textes) {
            for (int graisse : {400, 600}) {
                Paragraphe p(SpanTexte(texte, corpsPeinture(graisse)));
                p.mettreEnPage(400);
                ASSERT_EQ(p.nombreLignes(), 1);
                QTextLayout reference(texte, Polices::police("Figtree", graisse, 16));
                QTextOption option;
                option.setWrapMode(QTextOption::NoWrap);
                option.setUseDesignMetrics(true);
                reference.setTextOption(option);
                reference.beginLayout();
                QTextLine ligne = reference.createLine();
                ligne.setLineWidth(1e6);
                reference.endLayout();
                ligne.setPosition(QPointF(p.lignes()[0].gauche, p.lignes()[0].ligneDeBase - ligne.ascent()));
                for (QPointF origine : origines) {
                    SCOPED_TRACE(texte.toStdString() + " " + std::to_string(graisse) +
                                 " r=" + std::to_string(ratio) + " at " + std::to_string(origine.x()) + "," +
                                 std::to_string(origine.y()));
                    auto image = [&](const std::function<void(QPainter&)>& dessiner) {
                        QImage i(int(240 * ratio), int(48 * ratio), QImage::Format_ARGB32_Premultiplied);
                        i.setDevicePixelRatio(ratio);
                        i.fill(Qt::white);
                        QPainter peintre(&i);
                        peintre.setRenderHint(QPainter::Antialiasing);
                        peintre.setPen(Qt::black);
                        dessiner(peintre);
                        return i;
                    };
                    const QImage attendue = image([&](QPainter& q) { reference.draw(&q, origine); });
                    // Twice: the runs are taken at the first paint and reused after.
                    for (int fois = 0; fois < 2; ++fois)
                        EXPECT_EQ(image([&](QPainter& q) { p.peindre(q, origine); }), attendue) << fois;
                }
            }
        }
    }
}

// Qt fills glyphs past its cache limit as outlines, which its FreeType engine loads with whatever
// subpixel offset the face kept from the last glyph it rendered: a title would move by a fraction
// of a pixel after any other text of its face.
TEST_F(Peinture, UnGrandTitreSePeintDeMemeQuoiQuOnAitPeintAvant) {
    StyleTexte grand = corpsPeinture(800);
    grand.taille = 72;
    Paragraphe titre(SpanTexte("16 400 F", grand));
    titre.mettreEnPage(400);
    // At r = 1, where glyphs are rendered untransformed.
    const auto peindre = [](const Paragraphe& p, QPointF origine) {
        QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing);
        p.peindre(peintre, origine);
        return image;
    };
    const QImage avant = peindre(titre, QPointF(10, 10));
    // Texts of the same face new to the caches, at other sizes, a quarter of a pixel apart.
    for (int taille : {11, 13, 17}) {
        StyleTexte petit = corpsPeinture(800);
        petit.taille = taille;
        Paragraphe p(SpanTexte("Bonsoir 0123", petit));
        p.mettreEnPage(400);
        for (double x : {3.25, 7.5, 11.75})
            peindre(p, QPointF(x, 5));
    }
    EXPECT_EQ(peindre(titre, QPointF(10, 10)), avant);
}

// A text's place is a sum of offsets, which may fall a hair short of a 1/64 step or past it depending
// on the order they were added in (a card repainted in part, or whole): the text lands on the same
// device pixels either way (a kitchen walk found a card's note a device pixel higher, from a hair).
TEST_F(Peinture, UnCheveuDeMoinsNeDeplacePasLeTexte) {
    Paragraphe p(SpanTexte(QString::fromUtf8("« Vite »"), corpsPeinture(700)));
    p.mettreEnPage(400);
    for (int quart = 0; quart < 24; ++quart) {
        const double y = quart / 4.0;
        for (double x : {0.0, 10.5, 26.0}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const QImage juste = peindrePeinture(p, QPointF(x, y));
            const double dessous = std::nextafter(y, -1.0), dessus = std::nextafter(y, 100.0);
            EXPECT_EQ(peindrePeinture(p, QPointF(x, dessous)), juste);
            EXPECT_EQ(peindrePeinture(p, QPointF(x, dessus)), juste);
            EXPECT_EQ(peindrePeinture(p, QPointF(std::nextafter(x, -1.0), y)), juste);
        }
    }
}
