/*
 * Checks how a Ticket turns into ESC/POS bytes: the fixed header and trailer, each element type at
 * 48 and 32 columns, both accent modes, removal of control characters, and the QR length limit.
 * Most cases only give the lines between header and trailer, and the test adds both before
 * comparing. The qr helper rebuilds the fixed QR command sequence around a length and a payload.
 */
#include "noyau/impression/ticket.h"

#include "octets_attendus.h"

#include <gtest/gtest.h>

using namespace impression;
using namespace essai_impression;

namespace {

// One element case: the ticket, the paper width in columns and the accent mode it is printed with.
struct CasTicket {
    const char* nom;
    Ticket ticket;
    int colonnes;
    bool sansAccents;
    Octets lignes; // between the header and the trailer
};

// longueur is two bytes, low then high, equal to the payload size plus 3. For example, 20 bytes
// give {23, 0] and 300 bytes give 303 = 1×256 + 47, so {47, 1}.
Octets qr(std::initializer_list<int> longueur, std::string_view donnees) {
    Octets o = octets({27, 97, 1,  29, 40, 107, 4,   0, 49, 65, 50, 0,  29, 40, 107, 3,
                       0,  49, 67, 6,  29, 40,  107, 3, 0,  49, 69, 49, 29, 40, 107});
    o += octets(longueur);
    o += octets({49, 80, 48});
    o.insert(o.end(), donnees.begin(), donnees.end());
    o += octets({29, 40, 107, 3, 0, 49, 81, 48, 27, 97, 0});
    return o;
}

} // namespace

// An empty ticket is just the header followed by the trailer, whatever the width or mode.
TEST(Ticket, VideNeDonneQueLEnteteEtLaFin) {
    const Octets attendu =
        octets({27, 64, 28, 46, 27, 116, 2, 29, 33, 0, 27, 69, 0, 27, 100, 3, 29, 86, 66, 0});
    for (int colonnes : {48, 32}) {
        for (bool sansAccents : {false, true})
            EXPECT_EQ(Ticket{}.enOctets(colonnes, sansAccents), attendu);
    }
}

// Worked widths: centring with a retrait of 2 at 32 columns leaves 30, so "abc" gets 2 + (30-3)/2
// = 15 spaces. A two-column line with "12 500 F" wraps its label at 48-8-1 = 39 columns. A 25-unit
// value next to "Paiement" needs 34 columns, so it moves to its own line, padded by 7. Next to
// "Espèce" it fits exactly with one space. A 100-letter word is cut into pieces of 32, 32, 32 and
// 4. A newline on the right prints as "?". A rule after a large line is back to 32 columns.
TEST(Ticket, ChaqueElementSurLesDeuxLargeurs) {
    const std::string cent(100, 'a');
    const std::string q20(20, 'q');
    const std::string q300(300, 'q');
    const CasTicket cas[] = {
        {"texte simple", {{LigneTexte{"Bonjour"}}}, 48, false, ligne("Bonjour")},
        {"espaces en trop repliés",
         {{LigneTexte{"   Bonjour   le  monde "}}},
         32,
         false,
         ligne("Bonjour le monde")},
        {"gras haute",
         {{LigneTexte{.texte = "2 x Riz", .gras = true, .taille = Taille::haute}}},
         48,
         false,
         ligne("2 x Riz", true, 1)},
        {"grande centrée 48",
         {{LigneTexte{.texte = "Table 12ab", .gras = true, .centre = true, .taille = Taille::grande}}},
         48,
         false,
         ligne(espaces(7) + "Table 12ab", true, 17)},
        {"grande centrée 32 repliée à 16",
         {{LigneTexte{.texte = "Table des Amis du Port", .centre = true, .taille = Taille::grande}}},
         32,
         false,
         ligne(" Table des Amis", false, 17) + ligne(espaces(4) + "du Port", false, 17)},
        {"retrait et repli",
         {{LigneTexte{.texte = "Sans piment, sauce à part, bien cuit s’il vous plaît", .retrait = 4}}},
         32,
         false,
         ligne("    Sans piment, sauce \x85 part,") + ligne("    bien cuit s'il vous pla\x8Ct")},
        {"retrait centré",
         {{LigneTexte{.texte = "abc", .centre = true, .retrait = 2}}},
         32,
         false,
         ligne(espaces(15) + "abc")},
        {"paragraphes",
         {{LigneTexte{"Ligne 1\nLigne 2\n\nFin"}}},
         48,
         false,
         ligne("Ligne 1") + ligne("Ligne 2") + ligne("") + ligne("Fin")},
        {"mot de 100 lettres",
         {{LigneTexte{cent}}},
         32,
         false,
         ligne(cent.substr(0, 32)) + ligne(cent.substr(0, 32)) + ligne(cent.substr(0, 32)) + ligne("aaaa")},
        {"double TOTAL",
         {{LigneDouble{.gauche = "TOTAL", .droite = "12\u202F500 F", .gras = true}}},
         48,
         false,
         ligne("TOTAL" + espaces(35) + "12 500 F", true)},
        {"double long libellé replié à 39",
         {{LigneDouble{"2 x Brochettes de boeuf grillées au feu de bois et sauce maison", "12\u202F500 F"}}},
         48,
         false,
         ligne("2 x Brochettes de boeuf grill\x82"
               "es au feu") +
             ligne("de bois et sauce maison" + espaces(17) + "12 500 F")},
        {"double valeur large : seule à droite",
         {{LigneDouble{"Paiement", "abcdefghijklmnopqrstuvwxy"}}},
         32,
         false,
         ligne("Paiement") + ligne(espaces(7) + "abcdefghijklmnopqrstuvwxy")},
        {"double valeur large : jointe",
         {{LigneDouble{"Espèce", "abcdefghijklmnopqrstuvwxy"}}},
         32,
         false,
         ligne("Esp\x8A"
               "ce abcdefghijklmnopqrstuvwxy")},
        {"double valeur plus large que le papier",
         {{LigneDouble{"Total", std::string(40, 'v')}}},
         32,
         false,
         ligne("Total") + ligne(std::string(40, 'v'))},
        {"double sans droite",
         {{LigneDouble{"  Un libellé assez long pour passer à la ligne suivante", ""}}},
         32,
         false,
         ligne("Un libell\x82 assez long pour") + ligne("passer \x85 la ligne suivante")},
        {"double grande",
         {{LigneDouble{.gauche = "TOTAL", .droite = "500 F", .taille = Taille::grande}}},
         32,
         false,
         ligne("TOTAL" + espaces(6) + "500 F", false, 17)},
        {"retour à la ligne à droite",
         {{LigneDouble{"A", "1\n2"}}},
         32,
         false,
         ligne("A" + espaces(28) + "1?2")},
        {"trait 48", {{Trait{}}}, 48, false, ligne(std::string(48, '-'))},
        {"trait 32 après une grande ligne",
         {{LigneTexte{.texte = "X", .taille = Taille::grande}, Trait{}}},
         32,
         false,
         ligne("X", false, 17) + ligne(std::string(32, '-'))},
        {"vide de 2", {{Vide{2}}}, 48, false, ligne("") + ligne("")},
        {"vide de 0 et négatif", {{Vide{0}, Vide{-3}}}, 48, false, {}},
        {"QR de 20 octets", {{CodeQr{q20}}}, 48, false, qr({23, 0}, q20)},
        {"QR de 300 octets", {{CodeQr{q300}}}, 32, true, qr({47, 1}, q300)},
        {"QR en UTF-8, entre deux lignes",
         {{LigneTexte{"a"}, CodeQr{"é"}, LigneTexte{"b"}}},
         48,
         false,
         ligne("a") + qr({5, 0}, "\xC3\xA9") + ligne("b")},
    };
    // The case name and both streams in readable form identify which case failed.
    for (const auto& c : cas) {
        const Octets attendu = entete() + c.lignes + fin();
        const Octets obtenu = c.ticket.enOctets(c.colonnes, c.sansAccents);
        EXPECT_EQ(obtenu, attendu) << c.nom << "\n obtenu : " << lisible(obtenu)
                                   << "\n attendu : " << lisible(attendu);
    }
}

// In accent mode, letters map to single bytes of the printer's code page and typographic signs
// fall back to ASCII. Without accents, everything folds to ASCII. Characters neither mode can
// print, such as € or an emoji, become "?".
TEST(Ticket, DeuxModesDeCaracteres) {
    struct Cas {
        const char* texte;
        std::string avecAccents;
        std::string sansAccents;
    };
    const Cas cas[] = {
        {"Crème brûlée",
         "Cr\x8Ame br\x96l\x82"
         "e",
         "Creme brulee"},
        {"Lettres : é è ê à ç ù ô î É À", "Lettres : \x82 \x8A \x88 \x85 \x87 \x97 \x93 \x8C \x90 \xB7",
         "Lettres : e e e a c u o i E A"},
        {"Ɛ ɔ € ã Í", "E o ? a ?", "E o ? a ?"},
        {"« Sans accents » · 20° × 2", "\xAE Sans accents \xAF \xFA 20\xF8 \x9E 2",
         "\" Sans accents \" - 20o x 2"},
        {"œuf, Œil… “ok” – 1\u202F500 F, \u22125 • fin", "oeuf, OEil... \"ok\" - 1 500 F, -5 - fin",
         "oeuf, OEil... \"ok\" - 1 500 F, -5 - fin"},
        {"Bière 🍺", "Bi\x8Are ?", "Biere ?"},
    };
    for (const auto& c : cas) {
        const Ticket t{{LigneTexte{c.texte}}};
        EXPECT_EQ(t.enOctets(48, false), entete() + ligne(c.avecAccents) + fin()) << c.texte;
        EXPECT_EQ(t.enOctets(48, true), entete() + ligne(c.sansAccents) + fin()) << c.texte;
    }
}

TEST(Ticket, LesCaracteresDeCommandeNAtteignentJamaisLImprimante) {
    using namespace std::string_literals;
    // Texts from the server or from staff with NUL, ESC, GS, FS, DLE, EOT, CR, DEL and C1 controls:
    // each prints as "?", so none can start a printer command.
    const Ticket t{{LigneTexte{"a\x1B"
                               "d\x05"
                               "b\x1D"
                               "V\x41\0c"s},
                    LigneDouble{"x\x1C\x10\x04", "\r\x7F"},
                    LigneTexte{"\u0085\u009B"
                               "1m"}}};
    const Octets attendu =
        entete() + ligne("a?d?b?VA?c") + ligne("x???" + espaces(42) + "??") + ligne("??1m") + fin();
    EXPECT_EQ(t.enOctets(48, false), attendu) << lisible(t.enOctets(48, false));

    // Every UTF-16 unit, alone, in both modes: never a byte below 32 nor 127.
    for (bool sansAccents : {false, true}) {
        // Goes through all 65 536 single units, including lone surrogates, and stops at the first
        // byte that would be a control byte.
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            Octets o;
            encoder(std::u16string(1, static_cast<char16_t>(c)), sansAccents, o);
            for (auto b : o)
                ASSERT_TRUE(b >= 32 && b != 127) << "U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

// 65 532 bytes of payload + 3 = 65 535, the largest value two bytes can carry, so the remaining 4
// 468 bytes are dropped.
TEST(Ticket, QrTropLongPourSaLongueurEstTronque) {
    // The length field cannot say more than 65 535: the payload stops there rather than spill into
    // the command stream.
    const std::string long_(70000, 'q');
    const Octets attendu = entete() + qr({255, 255}, std::string_view(long_).substr(0, 65532)) + fin();
    EXPECT_EQ(Ticket{{CodeQr{long_}}}.enOctets(48, false), attendu);
    // Any payload of 65 532 bytes or more gives a command of the same size.
    EXPECT_EQ(octetsQr(std::string(65532, 'q')).size(), octetsQr(long_).size());
}

// The drawer command is separate from the ticket and does not appear in its trailer.
TEST(Ticket, CoupeEtTiroir) {
    const Octets t = Ticket{{LigneTexte{"x"}}}.enOctets(32, false);
    // Normal size, bold off, feed three lines, partial cut.
    EXPECT_EQ(Octets(t.end() - 13, t.end()), octets({29, 33, 0, 27, 69, 0, 27, 100, 3, 29, 86, 66, 0}));
    EXPECT_EQ(octetsTiroir(), octets({27, 112, 0, 25, 250}));
}
