// Text of ticket lines: typographic clean-up, word wrap and the printer's one-byte character set
// (code page 850, or plain ASCII when the printer prints no accents).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace impression {

using Octets = std::vector<std::uint8_t>;

// UTF-8 to UTF-16 and back. An invalid byte reads as U+FFFD; a lone surrogate crosses both ways
// as itself (three bytes ED xx xx), so that a word cut inside a surrogate pair survives the trip.
std::u16string versUtf16(std::string_view texte);
std::string versUtf8(std::u16string_view texte);

// Typographic spaces, quotes, dashes, ellipsis, œ, bullet and tab made printable.
std::u16string propre(std::u16string_view texte);
std::string propre(std::string_view texte);

// Word wrap at `largeur` UTF-16 units of the cleaned text; every "\n" starts a paragraph, and each
// paragraph gives at least one line. Below a width of 1, the text comes back whole and unchanged.
std::vector<std::u16string> couper(std::u16string_view texte, int largeur);
std::vector<std::string> couper(std::string_view texte, int largeur);

// One byte per character: printable ASCII as itself, the accented letters of code page 850 unless
// `sansAccents`, else a plain letter, and "?" for anything else. Control characters (C0, DEL, C1)
// therefore never reach the printer as commands.
void encoder(std::u16string_view texte, bool sansAccents, Octets& sortie);
Octets encoder(std::string_view texte, bool sansAccents);

// Length in UTF-16 units, the unit of every width on a ticket.
int longueur(std::u16string_view texte);

} // namespace impression
