/*
 * Checks how nested text spans flatten into styled runs. A child's set fields override its
 * parent's, and fields it leaves unset are inherited. The base style passed to aplatir fills what
 * no span sets, and resoudre supplies defaults for the rest.
 */
#include "moteur/texte/span_texte.h"

#include <gtest/gtest.h>

using namespace moteur;

TEST(StyleTexte, LesEnfantsHeritentCeQuIlsNeFixentPas) {
    StyleTexte parent;
    parent.taille = 20;
    parent.couleur = QColor(Qt::red);
    parent.ombres = std::vector<OmbreTexte>{{QColor(Qt::black), QPointF(3, 3), 0}};
    StyleTexte enfant;
    enfant.graisse = 800;
    enfant.couleur = QColor(Qt::blue);
    StyleTexte petit;
    petit.taille = 12;

    // "Total : " (parent) → "1 500" (bold, blue) → " F" (small, still bold and blue).
    const SpanTexte racine("Total : ", parent,
                           {SpanTexte("1 500", enfant, {SpanTexte(" F", petit)}), SpanTexte("")});
    EXPECT_EQ(racine.textePlat(), "Total : 1 500 F");
    StyleTexte base;
    base.famille = QString("Figtree");
    const std::vector<RunTexte> runs = aplatir(racine, base);
    ASSERT_EQ(runs.size(), 3u); // the empty span gives no run
    // Offsets count characters of the flat text. "Total : " has 8, so the bold run covers 8 to 13
    // ("1 500") and the small run ends at 15.
    EXPECT_EQ(runs[1].debut, 8);
    EXPECT_EQ(runs[1].fin, 13);
    EXPECT_EQ(runs[2].fin, 15);
    // The shadows are set only on the root, and the family only in the base, yet every run carries
    // both, including the run nested two deep.
    for (const RunTexte& r : runs) {
        EXPECT_EQ(r.style.famille, "Figtree");
        EXPECT_EQ(r.style.ombres, parent.ombres);
    }
    EXPECT_EQ(runs[0].style.couleur, QColor(Qt::red));
    EXPECT_EQ(runs[1].style.couleur, QColor(Qt::blue));
    EXPECT_EQ(runs[1].style.taille, 20);
    EXPECT_EQ(runs[2].style.taille, 12);
    EXPECT_EQ(runs[2].style.graisse, 800);
    EXPECT_FALSE(runs[0].style.graisse);

    // Unset fields resolve to the defaults; the decoration colour follows the text's.
    const StyleResolu r = resoudre(runs[1].style);
    EXPECT_EQ(r.couleurDecoration, QColor(Qt::blue));
    EXPECT_EQ(r.espacement, 0);
    EXPECT_FALSE(r.hauteur);
    EXPECT_EQ(r.decoration, Decoration::aucune);
}
