// Expected ESC/POS streams written out by hand: header, one text line, trailer.
#pragma once

#include "noyau/impression/texte_ticket.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace essai_impression {

using impression::Octets;

inline Octets octets(std::initializer_list<int> valeurs) {
    Octets o;
    for (int v : valeurs)
        o.push_back(static_cast<std::uint8_t>(v));
    return o;
}

inline Octets entete() {
    return octets({27, 64, 28, 46, 27, 116, 2});
}
inline Octets fin() {
    return octets({29, 33, 0, 27, 69, 0, 27, 100, 3, 29, 86, 66, 0});
}

// One text line; `texte` holds the printer's bytes as they must be sent.
inline Octets ligne(std::string_view texte, bool gras = false, int taille = 0) {
    Octets o = octets({27, 97, 0, 27, 69, gras ? 1 : 0, 29, 33, taille});
    o.insert(o.end(), texte.begin(), texte.end());
    o.push_back(10);
    return o;
}

inline Octets& operator+=(Octets& a, const Octets& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Octets operator+(Octets a, const Octets& b) {
    return a += b;
}

inline std::string espaces(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// Bytes shown as text for readable failures: printable ASCII as is, others as <n>.
inline std::string lisible(const Octets& o) {
    std::string s;
    for (auto b : o) {
        if (b >= 32 && b < 127) {
            s.push_back(static_cast<char>(b));
        } else {
            s += "<" + std::to_string(b) + ">";
        }
    }
    return s;
}

} // namespace essai_impression
