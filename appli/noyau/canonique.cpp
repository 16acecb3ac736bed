/*
 * Turns a JSON envelope into one fixed text so that the same data always gives the same bytes to
 * sign. `canonique` calls `ecrire` on the root, which recurses through arrays and objects and
 * hands every string and key to `ecrireTexte`. `ecrireTexte` checks each non-ASCII sequence with
 * `longueurUtf8` and copies it unchanged. Only the outermost object drops the `horsSignature`
 * keys, and any value that cannot be written the same way every time throws
 * `std::invalid_argument`.
 */
#include "noyau/canonique.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace canonique {

namespace {

constexpr std::array<std::string_view, 4> horsSignature = {"signature", "epoque", "seq_lieu", "preuves"};

// Length of the UTF-8 sequence at `i`, or 0 when it is not a well-formed one (overlong forms,
// surrogates and code points above U+10FFFF included).
size_t longueurUtf8(std::string_view t, size_t i) {
    const auto o = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char c = o(i);
    // Worked example: "é" is C3 A9. The lead byte C3 falls in C2..DF, so n = 2, and A9 is inside
    // 80..BF, so the result is 2. Lead bytes C0, C1 and F5 to FF reach the final else and give 0.
    if (c < 0x80) return 1;
    size_t n;
    unsigned char min = 0x80, max = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // Tightening the second byte's range rejects three-byte overlong forms after E0,
        // surrogates after ED, and, after F0 and F4, overlong four-byte forms and code points
        // above U+10FFFF.
        if (c == 0xE0) min = 0xA0;
        if (c == 0xED) max = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) min = 0x90;
        if (c == 0xF4) max = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text gives 0, and the caller then throws.
    if (i + n > t.size()) return 0;
    if (o(i + 1) < min || o(i + 1) > max) return 0;
    for (size_t k = 2; k < n; ++k) {
        if (o(i + k) < 0x80 || o(i + k) > 0xBF) return 0;
    }
    return n;
}

void ecrireTexte(std::string& sortie, std::string_view texte) {
    static constexpr char chiffres[] = "0123456789abcdef";
    sortie += '"';
    size_t i = 0;
    while (i < texte.size()) {
        const unsigned char c = static_cast<unsigned char>(texte[i]);
        if (c >= 0x80) {
            const size_t n = longueurUtf8(texte, i);
            if (n == 0) throw std::invalid_argument("Texte UTF-8 invalide dans une opération");
            sortie.append(texte.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
        case '\b':
            sortie += "\\b";
            break;
        case '\t':
            sortie += "\\t";
            break;
        case '\n':
            sortie += "\\n";
            break;
        case '\f':
            sortie += "\\f";
            break;
        case '\r':
            sortie += "\\r";
            break;
        case '"':
            sortie += "\\\"";
            break;
        case '\\':
            sortie += "\\\\";
            break;
        default:
            if (c < 0x20) {
                sortie += "\\u00";
                sortie += chiffres[c >> 4];
                sortie += chiffres[c & 0xF];
            } else {
                sortie += static_cast<char>(c);
            }
        }
        ++i;
    }
    sortie += '"';
}

void ecrire(std::string& sortie, const Json& valeur, bool racine) {
    switch (valeur.type()) {
    case Json::value_t::null:
        sortie += "null";
        return;
    case Json::value_t::boolean:
        sortie += valeur.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
        // Integers are written as plain decimal digits. Reals are refused below even when whole,
        // so no exponent or rounding form can enter the signed bytes.
        sortie += std::to_string(valeur.get<int64_t>());
        return;
    case Json::value_t::number_unsigned:
        sortie += std::to_string(valeur.get<uint64_t>());
        return;
    case Json::value_t::number_float:
        throw std::invalid_argument("Nombre à virgule interdit dans une opération");
    case Json::value_t::string:
        ecrireTexte(sortie, valeur.get_ref<const std::string&>());
        return;
    case Json::value_t::array: {
        sortie += '[';
        bool premier = true;
        for (const Json& element : valeur) {
            if (!premier) sortie += ',';
            premier = false;
            ecrire(sortie, element, false);
        }
        sortie += ']';
        return;
    }
    case Json::value_t::object: {
        std::vector<std::pair<const std::string*, const Json*>> membres;
        membres.reserve(valeur.size());
        for (auto it = valeur.begin(); it != valeur.end(); ++it) {
            const std::string& cle = it.key();
            // `racine` is false in every recursive call, so a nested member named "signature" is
            // kept and signed.
            if (racine && std::find(horsSignature.begin(), horsSignature.end(), cle) != horsSignature.end())
                continue;
            membres.emplace_back(&cle, &it.value());
        }
        // std::string compares as unsigned bytes: UTF-8 byte order is code point order.
        std::sort(membres.begin(), membres.end(),
                  [](const auto& a, const auto& b) { return *a.first < *b.first; });
        sortie += '{';
        bool premier = true;
        for (const auto& [cle, membre] : membres) {
            if (!premier) sortie += ',';
            premier = false;
            ecrireTexte(sortie, *cle);
            sortie += ':';
            ecrire(sortie, *membre, false);
        }
        sortie += '}';
        return;
    }
    default:
        throw std::invalid_argument(std::string("Valeur non prise en charge : ") + valeur.type_name());
    }
}

} // namespace

std::string canonique(const Json& enveloppe) {
    std::string sortie;
    ecrire(sortie, enveloppe, true);
    return sortie;
}

// Gives exactly the string from `canonique`; no separate encoding step is applied.
std::string octetsCanoniques(const Json& enveloppe) {
    return canonique(enveloppe);
}

} // namespace canonique
