// A ticket as the templates describe it (what to print, not how) and its ESC/POS byte stream for
// one printer's paper width and character setting.
#pragma once

#include "noyau/impression/texte_ticket.h"

#include <string>
#include <variant>
#include <vector>

namespace impression {

enum class Taille { normale, haute, grande };

// A paragraph wrapped to the width; a `grande` line has half the columns.
struct LigneTexte {
    std::string texte;
    bool gras = false;
    bool centre = false;
    Taille taille = Taille::normale;
    int retrait = 0;
    bool operator==(const LigneTexte&) const = default;
};

// A label on the left and a value flush right, on one line when they fit.
struct LigneDouble {
    std::string gauche;
    std::string droite;
    bool gras = false;
    Taille taille = Taille::normale;
    bool operator==(const LigneDouble&) const = default;
};

// A rule of "-" over the full width.
struct Trait {
    bool operator==(const Trait&) const = default;
};

// `n` empty lines.
struct Vide {
    int n = 1;
    bool operator==(const Vide&) const = default;
};

// A centred QR code of the text.
struct CodeQr {
    std::string texte;
    bool operator==(const CodeQr&) const = default;
};

using Element = std::variant<LigneTexte, LigneDouble, Trait, Vide, CodeQr>;

struct Ticket {
    std::vector<Element> elements;

    // 48 columns for 80 mm paper, 32 for 58 mm.
    Octets enOctets(int colonnes, bool sansAccents) const;
    bool operator==(const Ticket&) const = default;
};

// The byte block that prints one QR code (model 2, 6-dot modules, correction level M).
Octets octetsQr(std::string_view texte);

// Opens the cash drawer on connector pin 2; sent alone, without header or trailer.
const Octets& octetsTiroir();

} // namespace impression
