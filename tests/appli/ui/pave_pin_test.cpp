// The PIN pad on virtual time: four digits, the 60-ms hand-over, erasing, the busy flag, new errors,
// disposal, the physical keyboard; dots and keys as painted at every ratio.
#include "moteur/elements/peinture.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/testeur.h"
#include "moteur/integration/vue.h"
#include "outils_kit.h"
#include "ui/icone.h"
#include "ui/pave_pin.h"

using namespace essai_kit;
using namespace std::chrono_literals;

namespace {

int ecart(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

struct Banc {
    std::vector<std::string> codes;
    std::vector<int64_t> instants;
    Testeur t{{400, 500}, 1.25};
    std::optional<std::string> erreur;
    bool occupe = false, sombre = false;
    unsigned refus = 0;

    void monter() {
        DecorationBoite encre;
        encre.couleur = sombre ? Couleur(0xFF10204F) : Couleur(0xFFFFFFFF);
        t.monter(place(0, 0, 320, std::nullopt,
                       cree<BoiteDecoree>(encre, cree<PavePin>(
                                                     [this](const std::string& c) {
                                                         codes.push_back(c);
                                                         instants.push_back(t.horloge().monotoneMs());
                                                     },
                                                     erreur, occupe, sombre, refus))));
    }
    void taper(const std::string& chiffres) {
        for (char c : chiffres)
            t.taper(t.parCle(std::string(1, c)));
    }
    // Centre of dot i (the row of 4 dots of 16 with 12 between, centred in 320).
    QColor point(int i) { return t.pixelLogique(110 + 8 + 28 * i, 8); }
};

} // namespace

TEST(KitPin, QuatreChiffresPuis60ms) {
    chargerPolicesUneFois();
    Banc b;
    b.monter();
    b.taper("12345");
    const int64_t quatrieme = b.t.horloge().monotoneMs();
    EXPECT_TRUE(b.codes.empty());
    b.t.avancer(50ms);
    EXPECT_TRUE(b.codes.empty());
    b.t.avancer(20ms);
    ASSERT_EQ(b.codes, std::vector<std::string>{"1234"});
    EXPECT_LE(b.instants[0] - quatrieme, 60);
    b.t.avancer(500ms);
    EXPECT_EQ(b.codes.size(), 1u);
    // The pad does not clear itself after handing the code over.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.point(i), qc(0xFF10204F)) << i;
    EXPECT_TRUE(b.t.erreurs.empty());
}

TEST(KitPin, EffacerPendantLAttente) {
    chargerPolicesUneFois();
    Banc b;
    b.monter();
    b.taper("9876");
    b.t.taper(b.t.parCle("effacer"));
    EXPECT_EQ(b.point(3), qc(0xFFFFFFFF));
    EXPECT_EQ(b.point(2), qc(0xFF10204F));
    b.t.avancer(100ms);
    EXPECT_EQ(b.codes, std::vector<std::string>{"9876"});
}

TEST(KitPin, OccupeEtNouvelleErreur) {
    chargerPolicesUneFois();
    Banc b;
    b.monter();
    b.taper("12");
    b.occupe = true;
    b.monter();
    b.taper("34");
    EXPECT_EQ(b.point(2), qc(0xFFFFFFFF)); // digits ignored while busy
    b.t.taper(b.t.parCle("effacer"));      // erasing still works
    EXPECT_EQ(b.point(1), qc(0xFFFFFFFF));
    EXPECT_EQ(b.point(0), qc(0xFF10204F));
    b.occupe = false;
    b.monter();
    b.taper("234");
    EXPECT_EQ(b.point(3), qc(0xFF10204F));
    b.t.avancer(100ms);
    ASSERT_EQ(b.codes, std::vector<std::string>{"1234"});

    // A new error empties the dots at once; the same text again keeps what was typed since.
    b.erreur = "Code incorrect";
    b.monter();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.point(i), qc(0xFFFFFFFF)) << i;
    EXPECT_NE(b.t.parTexte("Code incorrect"), nullptr);
    b.taper("55");
    b.monter();
    EXPECT_EQ(b.point(1), qc(0xFF10204F));
    b.erreur.reset(); // removing the error keeps the code too
    b.monter();
    EXPECT_EQ(b.point(1), qc(0xFF10204F));
    b.erreur = "Autre erreur";
    b.monter();
    EXPECT_EQ(b.point(0), qc(0xFFFFFFFF));
}

// A second wrong code answered with the same text: the owner counts the refusal, and the pad empties
// its dots and takes digits again (it used to keep four dots and ignore every digit).
TEST(KitPin, ChaqueRefusVideLesPoints) {
    chargerPolicesUneFois();
    Banc b;
    b.erreur = "Code incorrect.";
    b.refus = 1;
    b.monter();
    b.taper("1111");
    b.t.avancer(100ms);
    ASSERT_EQ(b.codes, std::vector<std::string>{"1111"});
    b.refus = 2;
    b.monter();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.point(i), qc(0xFFFFFFFF)) << i;
    b.taper("2222");
    b.t.avancer(100ms);
    EXPECT_EQ(b.codes, (std::vector<std::string>{"1111", "2222"}));
    b.refus = 3;
    b.monter();
    EXPECT_EQ(b.point(0), qc(0xFFFFFFFF));
    // The same count again (any other rebuild) keeps what is typed.
    b.taper("3");
    b.monter();
    EXPECT_EQ(b.point(0), qc(0xFF10204F));
    EXPECT_EQ(b.point(1), qc(0xFFFFFFFF));
}

TEST(KitPin, MinuterieAnnuleeALaFermeture) {
    chargerPolicesUneFois();
    Banc b;
    b.monter();
    b.taper("1111");
    b.t.monter(cree<BoiteTaillee>(10, 10));
    b.t.avancer(200ms);
    EXPECT_TRUE(b.codes.empty());
    EXPECT_TRUE(b.t.erreurs.empty());
}

// Dots, error line and keys at every ratio, light and dark: fills, key borders, the key's shrink
// while pressed.
TEST(KitPin, PeintAChaqueRatio) {
    chargerPolicesUneFois();
    for (const double r : ratios) {
        SCOPED_TRACE(r);
        Banc b;
        b.t.definirGeometrie({400, 500}, r);
        b.monter();
        b.taper("12");
        EXPECT_EQ(b.point(0), qc(0xFF10204F));
        EXPECT_EQ(b.point(2), qc(0xFFFFFFFF));
        EXPECT_LT(ecart(b.t.pixelLogique(110 + 28 * 2 + 1, 8), qc(0xFF10204F)), 40); // empty dot's 2-px ring
        // Keys: 100 × 60 from y = 68, white with a 2-px light border, 10 px apart.
        EXPECT_EQ(b.t.pixelLogique(20, 98), qc(0xFFFFFFFF));
        EXPECT_EQ(b.t.pixelLogique(0.5, 98), qc(0xFFE1E7F5));
        EXPECT_EQ(b.t.pixelLogique(105, 98), qc(0xFFFFFFFF)); // gap (page)
        EXPECT_EQ(b.t.pixelLogique(110.5, 98), qc(0xFFE1E7F5));
        EXPECT_EQ(b.t.pixelLogique(319.5, 98), qc(0xFFE1E7F5));
        EXPECT_EQ(b.t.pixelLogique(20, 210), qc(0xFFFFFFFF)); // third row: 68 + 140 = 208
        // Pressed, the key shrinks to 0.97 over 150 ms about its centre; released, it comes back.
        b.t.appuyer({50, 98});
        b.t.avancer(200ms);
        EXPECT_NE(b.t.pixelLogique(0.5, 98), qc(0xFFE1E7F5));
        b.t.relacher({50, 98});
        b.t.avancer(200ms);
        EXPECT_EQ(b.t.pixelLogique(0.5, 98), qc(0xFFE1E7F5));
        EXPECT_EQ(b.point(2), qc(0xFF10204F)); // the tap typed a digit

        // Dark: yellow filled dots, white rings, white keys at 10 %.
        Banc s;
        s.t.definirGeometrie({400, 500}, r);
        s.sombre = true;
        s.erreur = "Code incorrect";
        s.monter();
        s.taper("1");
        EXPECT_EQ(s.point(0), qc(0xFFFFD23F));
        EXPECT_LT(ecart(s.t.pixelLogique(110 + 28 + 1, 8), qc(0xFFFFFFFF)), 40);
        const QColor touche = s.t.pixelLogique(20, 98);
        EXPECT_NEAR(touche.blue(), 0x4F * 0.9 + 255 * 0.1, 2);
        EXPECT_NEAR(touche.red(), 0x10 * 0.9 + 255 * 0.1, 2);
        EXPECT_TRUE(s.t.erreurs.empty());
    }
}

// A physical keyboard, with the focus the pad takes when first shown: digits type (a held key once),
// Backspace erases, also while busy; letters and other keys go on to the rest of the interface.
TEST(KitPin, ClavierPhysique) {
    chargerPolicesUneFois();
    Banc b;
    b.monter();
    auto chiffre = [&](char c, bool repetition = false) {
        EvenementTouche e;
        e.touche = Qt::Key_0 + (c - '0');
        e.texte = QString(QChar(c));
        e.repetition = repetition;
        const bool r = b.t.vue().touche(e);
        b.t.pomper();
        return r;
    };
    EXPECT_TRUE(chiffre('1'));
    EXPECT_FALSE(chiffre('1', true)); // a repeat of the held key
    EXPECT_FALSE(chiffre('1', true));
    EXPECT_EQ(b.point(0), qc(0xFF10204F));
    EXPECT_EQ(b.point(1), qc(0xFFFFFFFF));
    EXPECT_FALSE(b.t.toucher(Qt::Key_A, {}, "a"));
    EXPECT_FALSE(b.t.toucher(Qt::Key_Return));
    EXPECT_TRUE(b.t.toucher(Qt::Key_5, Qt::KeypadModifier, "5")); // the numeric keypad
    EXPECT_TRUE(b.t.toucher(Qt::Key_Backspace));
    EXPECT_EQ(b.point(1), qc(0xFFFFFFFF));
    EXPECT_TRUE(b.t.toucher(Qt::Key_Backspace));
    EXPECT_TRUE(b.t.toucher(Qt::Key_Backspace)); // nothing left to erase: still used up
    EXPECT_EQ(b.point(0), qc(0xFFFFFFFF));

    b.occupe = true;
    b.monter();
    EXPECT_TRUE(chiffre('7')); // ignored while busy, but used up
    EXPECT_EQ(b.point(0), qc(0xFFFFFFFF));
    b.occupe = false;
    b.monter();
    for (char c : std::string("98765"))
        EXPECT_TRUE(chiffre(c));
    EXPECT_TRUE(b.t.toucher(Qt::Key_Backspace));
    b.t.avancer(100ms);
    EXPECT_EQ(b.codes, std::vector<std::string>{"9876"});
    EXPECT_TRUE(b.t.erreurs.empty());
}

// The erase key's icon: drawn in the key's ink, 24 px, on whole device pixels.
TEST(KitPin, IconeEffacer) {
    chargerPolicesUneFois();
    for (const bool sombre : {false, true}) {
        Banc b;
        b.sombre = sombre;
        b.monter();
        auto* n = b.t.parType<Icone>();
        ASSERT_NE(n, nullptr);
        const auto& i = static_cast<const Icone&>(n->element());
        EXPECT_EQ(i.taille, 24);
        EXPECT_EQ(i.couleur, sombre ? qc(0xFFFFFFFF) : qc(0xFF10204F));
        // Centred in the last key (220..320 × 278..338).
        const Rect r = b.t.rectDe(n);
        EXPECT_NEAR(r.x + 12, 270, 0.5);
        EXPECT_NEAR(r.y + 12, 308, 0.5);
    }
}
