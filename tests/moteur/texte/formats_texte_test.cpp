#include "moteur/texte/formats_texte.h"

#include "polices_essai.h"

#include <gtest/gtest.h>

using namespace moteur;

// A character outside the basic plane is read from its surrogate pair in order: U+1F600, which the
// interface fonts lack and the fallback has, goes to the fallback in both ways of reading a run.
TEST(FormatsTexte, UnePaireDeSubstitutionEstUnSeulCaractere) {
    essai::chargerPolices();
    const QString texte = QStringLiteral("a\U0001F600b");
    ASSERT_EQ(texte.size(), 4);
    const RunResolu run = resoudreRun(0, static_cast<int>(texte.size()), StyleTexte{});
    ASSERT_NE(run.face, nullptr);
    const FacePolice& secours = Polices::face(Polices::familleSecours(), 400);
    ASSERT_FALSE(run.face->couvre(0x1F600));
    ASSERT_TRUE(secours.couvre(0x1F600));

    EXPECT_FALSE(sansFormats(texte, {run}));
    const QList<QTextLayout::FormatRange> formats = formatsPour(texte, {run});
    ASSERT_EQ(formats.size(), 3);
    EXPECT_EQ(formats[1].start, 1);
    EXPECT_EQ(formats[1].length, 2);

    // A lone surrogate is a character of its own and never reads past the text.
    const QString seul = QStringLiteral("a") + QChar(0xD83D);
    const RunResolu runSeul = resoudreRun(0, static_cast<int>(seul.size()), StyleTexte{});
    EXPECT_TRUE(sansFormats(seul, {runSeul}));
}
