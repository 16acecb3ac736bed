// The PIN pad on virtual time: four digits, the 60-ms hand-over, erasing, the busy flag, new errors,
// disposal; dots and keys as painted at every ratio.
#include "moteur/elements/peinture.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/testeur.h"
#include "outils_kit.h"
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

    void monter() {
        DecorationBoite encre;
        encre.couleur = sombre ? Couleur(0xFF10204F) : Couleur(0xFFFFFFFF);
        t.monter(place(0, 0, 320, std::nullopt,
                       cree<BoiteDecoree>(encre, cree<PavePin>(
                                                     [this](const std::string& c) {
                                                         codes.push_back(c);
                                                         instants.push_back(t.horloge().monotoneMs());
                                                     },
                                                     erreur, occupe, sombre))));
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
    chargerPolices();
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
    chargerPolices();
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
    chargerPolices();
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

TEST(KitPin, MinuterieAnnuleeALaFermeture) {
    chargerPolices();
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
    chargerPolices();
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
