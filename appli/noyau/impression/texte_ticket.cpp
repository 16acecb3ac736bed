/*
 * Converts between UTF-8 and UTF-16, normalises typographic characters, wraps text into lines of a
 * given width, and encodes text into printer bytes. Text from the application arrives as UTF-8 and
 * is decoded to UTF-16. propre then maps typographic punctuation and ligatures to ASCII before
 * widths are counted or bytes chosen. couper and encoder both apply propre themselves, so their
 * callers pass raw text. Widths are counted in UTF-16 units.
 */
#include "noyau/impression/texte_ticket.h"

#include <algorithm>
#include <array>
#include <utility>

namespace impression {

namespace {

// U+FFFD, pushed once for each byte that cannot start a valid sequence.
constexpr char16_t remplacement = 0xFFFD;

// A continuation byte has the bit pattern 10xxxxxx.
bool estSuite(unsigned char o) {
    return (o & 0xC0) == 0x80;
}

// Worked example for a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D
// = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void ajouterPoint(std::u16string& sortie, char32_t point) {
    if (point < 0x10000) {
        sortie.push_back(static_cast<char16_t>(point));
    } else {
        point -= 0x10000;
        sortie.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
        sortie.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    }
}

// Code page 850 positions of the accented letters that the printers are asked to print.
constexpr std::array<std::pair<char16_t, std::uint8_t>, 41> pageCode850{{
    {0x00AB, 174}, {0x00B0, 248}, {0x00B7, 250}, {0x00BB, 175}, {0x00C0, 183}, {0x00C1, 181}, {0x00C2, 182},
    {0x00C7, 128}, {0x00C8, 212}, {0x00C9, 144}, {0x00CA, 210}, {0x00CB, 211}, {0x00CE, 215}, {0x00CF, 216},
    {0x00D1, 165}, {0x00D4, 226}, {0x00D6, 153}, {0x00D7, 158}, {0x00D9, 235}, {0x00DB, 234}, {0x00DC, 154},
    {0x00E0, 133}, {0x00E1, 160}, {0x00E2, 131}, {0x00E4, 132}, {0x00E7, 135}, {0x00E8, 138}, {0x00E9, 130},
    {0x00EA, 136}, {0x00EB, 137}, {0x00ED, 161}, {0x00EE, 140}, {0x00EF, 139}, {0x00F1, 164}, {0x00F3, 162},
    {0x00F4, 147}, {0x00F6, 148}, {0x00F9, 151}, {0x00FA, 163}, {0x00FB, 150}, {0x00FC, 129},
}};

// Plain ASCII stand-ins, used without accents and for letters that code page 850 lacks.
constexpr std::array<std::pair<char16_t, char>, 51> translitteration{{
    {0x00AB, '"'}, {0x00B0, 'o'}, {0x00B7, '-'}, {0x00BB, '"'}, {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'},
    {0x00C3, 'A'}, {0x00C7, 'C'}, {0x00C8, 'E'}, {0x00C9, 'E'}, {0x00CA, 'E'}, {0x00CB, 'E'}, {0x00CE, 'I'},
    {0x00CF, 'I'}, {0x00D1, 'N'}, {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D6, 'O'}, {0x00D7, 'x'}, {0x00D9, 'U'},
    {0x00DB, 'U'}, {0x00DC, 'U'}, {0x00E0, 'a'}, {0x00E1, 'a'}, {0x00E2, 'a'}, {0x00E3, 'a'}, {0x00E4, 'a'},
    {0x00E7, 'c'}, {0x00E8, 'e'}, {0x00E9, 'e'}, {0x00EA, 'e'}, {0x00EB, 'e'}, {0x00ED, 'i'}, {0x00EE, 'i'},
    {0x00EF, 'i'}, {0x00F1, 'n'}, {0x00F3, 'o'}, {0x00F4, 'o'}, {0x00F5, 'o'}, {0x00F6, 'o'}, {0x00F9, 'u'},
    {0x00FA, 'u'}, {0x00FB, 'u'}, {0x00FC, 'u'}, {0x00FD, 'y'}, {0x00FF, 'y'}, {0x0186, 'O'}, {0x0190, 'E'},
    {0x0254, 'o'}, {0x025B, 'e'},
}};

// A binary search, so each table must stay sorted by code unit; an entry out of order could be
// missed.
template <typename T, std::size_t N>
const T* chercher(const std::array<std::pair<char16_t, T>, N>& table, char16_t c) {
    auto it = std::lower_bound(table.begin(), table.end(), c,
                               [](const auto& entree, char16_t v) { return entree.first < v; });
    return it != table.end() && it->first == c ? &it->second : nullptr;
}

// Empty lines are pushed too, which is how blank lines and empty paragraphs survive. clear() puts
// the moved-from string back in a known empty state.
void fermerLigne(std::vector<std::u16string>& lignes, std::u16string& courante) {
    lignes.push_back(std::move(courante));
    courante.clear();
}

} // namespace

// Each invalid byte becomes one U+FFFD, and decoding resumes at the next byte. Worked example: "é"
// is C3 A9, so 0x03 << 6 | 0x29 = 0xE9.
std::u16string versUtf16(std::string_view texte) {
    std::u16string sortie;
    sortie.reserve(texte.size());
    std::size_t i = 0;
    const std::size_t n = texte.size();
    while (i < n) {
        const auto o = static_cast<unsigned char>(texte[i]);
        if (o < 0x80) {
            sortie.push_back(o);
            ++i;
            continue;
        }
        int suite = 0;
        char32_t point = 0;
        char32_t minimum = 0;
        if ((o & 0xE0) == 0xC0) {
            suite = 1, point = o & 0x1F, minimum = 0x80;
        } else if ((o & 0xF0) == 0xE0) {
            suite = 2, point = o & 0x0F, minimum = 0x800;
        } else if ((o & 0xF8) == 0xF0) {
            suite = 3, point = o & 0x07, minimum = 0x10000;
        } else {
            sortie.push_back(remplacement);
            ++i;
            continue;
        }
        bool valable = true;
        for (int k = 1; valable && k <= suite; ++k) {
            // Also catches a sequence cut off at the end of the text.
            if (i + k >= n || !estSuite(static_cast<unsigned char>(texte[i + k]))) {
                valable = false;
            } else {
                point = (point << 6) | (static_cast<unsigned char>(texte[i + k]) & 0x3F);
            }
        }
        // Rejects overlong forms, such as C0 80 decoding to 0, which is below 0x80, and values
        // past U+10FFFF.
        if (!valable || point < minimum || point > 0x10FFFF) {
            sortie.push_back(remplacement);
            ++i;
            continue;
        }
        ajouterPoint(sortie, point);
        i += static_cast<std::size_t>(suite) + 1;
    }
    return sortie;
}

std::string versUtf8(std::u16string_view texte) {
    std::string sortie;
    sortie.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size(); ++i) {
        char32_t point = texte[i];
        if (point >= 0xD800 && point < 0xDC00 && i + 1 < texte.size() && texte[i + 1] >= 0xDC00 &&
            texte[i + 1] < 0xE000) {
            // Worked example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            point = 0x10000 + ((point - 0xD800) << 10) + (texte[i + 1] - 0xDC00);
            ++i;
        }
        if (point < 0x80) {
            sortie.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            sortie.push_back(static_cast<char>(0xC0 | (point >> 6)));
            sortie.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            sortie.push_back(static_cast<char>(0xE0 | (point >> 12)));
            sortie.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            sortie.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            sortie.push_back(static_cast<char>(0xF0 | (point >> 18)));
            sortie.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            sortie.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            sortie.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
    return sortie;
}

// Counts UTF-16 units, the same unit couper wraps by, so a character outside the basic plane
// counts as two columns.
int longueur(std::u16string_view texte) {
    return static_cast<int>(texte.size());
}

// Maps characters to ASCII before widths are counted, so "…" becomes three columns and "œ" two.
std::u16string propre(std::u16string_view texte) {
    std::u16string sortie;
    sortie.reserve(texte.size());
    for (char16_t c : texte) {
        switch (c) {
        case 0x00A0:
        case 0x202F:
        case 0x2009:
        case 0x2007:
        case u'\t':
            sortie.push_back(u' ');
            break;
        case 0x2019:
        case 0x2018:
        case 0x02BC:
            sortie.push_back(u'\'');
            break;
        case 0x201C:
        case 0x201D:
            sortie.push_back(u'"');
            break;
        case 0x2013:
        case 0x2014:
        case 0x2212:
        case 0x2022:
            sortie.push_back(u'-');
            break;
        case 0x2026:
            sortie.append(u"...");
            break;
        case 0x0153:
            sortie.append(u"oe");
            break;
        case 0x0152:
            sortie.append(u"OE");
            break;
        default:
            sortie.push_back(c);
        }
    }
    return sortie;
}

std::string propre(std::string_view texte) {
    return versUtf8(propre(versUtf16(texte)));
}

// A width below 1 returns the text unchanged as a single line, without applying propre. Otherwise
// each '\n' starts a paragraph, words split on single spaces, and runs of spaces collapse. Worked
// example at width 4: "abcdefghij xy" gives abcd, efgh, ij, xy. The long word is cut into pieces
// and its tail "ij" stays open, but adding "xy" would need 5 columns.
std::vector<std::u16string> couper(std::u16string_view texte, int largeur) {
    if (largeur < 1) return {std::u16string(texte)};
    const std::u16string net = propre(texte);
    const auto l = static_cast<std::size_t>(largeur);
    std::vector<std::u16string> lignes;
    std::u16string courante;
    std::size_t debutParagraphe = 0;
    while (true) {
        // An empty text yields one empty line, and "a\n" yields "a" and an empty line.
        const std::size_t finParagraphe = std::min(net.find(u'\n', debutParagraphe), net.size());
        std::size_t i = debutParagraphe;
        while (i < finParagraphe) {
            const std::size_t finMot = std::min(net.find(u' ', i), finParagraphe);
            std::u16string_view mot(net.data() + i, finMot - i);
            i = finMot + 1;
            // Skips the empty words that consecutive spaces produce.
            if (mot.empty()) continue;
            if (mot.size() > l) {
                if (!courante.empty()) fermerLigne(lignes, courante);
                while (mot.size() > l) {
                    lignes.emplace_back(mot.substr(0, l));
                    mot.remove_prefix(l);
                }
                courante.assign(mot);
            } else if (courante.empty()) {
                courante.assign(mot);
            } else if (courante.size() + 1 + mot.size() <= l) {
                courante.push_back(u' ');
                courante.append(mot);
            } else {
                fermerLigne(lignes, courante);
                courante.assign(mot);
            }
        }
        fermerLigne(lignes, courante);
        if (finParagraphe >= net.size()) break;
        debutParagraphe = finParagraphe + 1;
    }
    return lignes;
}

std::vector<std::string> couper(std::string_view texte, int largeur) {
    std::vector<std::string> lignes;
    for (const auto& ligne : couper(versUtf16(texte), largeur))
        lignes.push_back(versUtf8(ligne));
    return lignes;
}

void encoder(std::u16string_view texte, bool sansAccents, Octets& sortie) {
    const std::u16string net = propre(texte);
    for (std::size_t i = 0; i < net.size(); ++i) {
        const char16_t c = net[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < net.size() && net[i + 1] >= 0xDC00 && net[i + 1] < 0xE000) {
            // A character outside the basic plane: one "?" for the pair.
            ++i;
            sortie.push_back('?');
            continue;
        }
        if (c >= 32 && c <= 126) {
            sortie.push_back(static_cast<std::uint8_t>(c));
        } else if (const auto* position = sansAccents ? nullptr : chercher(pageCode850, c)) {
            sortie.push_back(*position);
        } else if (const auto* lettre = chercher(translitteration, c)) {
            sortie.push_back(static_cast<std::uint8_t>(*lettre));
        } else {
            sortie.push_back('?');
        }
    }
}

// Starts from an empty buffer, so the result holds only this text's bytes.
Octets encoder(std::string_view texte, bool sansAccents) {
    Octets sortie;
    encoder(versUtf16(texte), sansAccents, sortie);
    return sortie;
}

} // namespace impression
