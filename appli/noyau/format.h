// How amounts, times and dates are written for staff: francs CFA with French digit grouping, and
// times in Benin time (UTC+1, no daylight saving) whatever the device's own time zone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace format {

using Instant = std::chrono::system_clock::time_point;

// "Now" for `depuis` and every screen: the wall time of the engine's clock in use (the system's,
// or a test's virtual clock, which its timers and frames follow too).
Instant horloge();

// "1 500 F" with U+202F between groups of three digits, "−25 000 F" with U+2212 when negative;
// "—" (U+2014) for no amount.
std::string montant(std::optional<int64_t> valeur);

// "750 g" below a kilogram; from 1000 g, the kilograms with their decimals and a comma ("1 kg",
// "1,5 kg", "2,005 kg"), computed in integers.
std::string poids(int64_t grammes);

// The instant moved one hour later, so that its UTC calendar fields read Benin wall time.
Instant heureBenin(Instant instant);

// An ISO 8601 date-time: "YYYY-MM-DD", optionally followed by "T" (or a space) and "HH:MM[:SS[.f]]",
// then "Z" or an offset ±HH[:MM] / ±HHMM; a text without a zone is read in the device's local time.
// Throws std::invalid_argument for any other text, and for a year outside anneeMin..anneeMax (the
// range an Instant holds).
inline constexpr int anneeMin = 1678;
inline constexpr int anneeMax = 2261;
Instant lireInstant(std::string_view iso);

// heure, date and depuis give "" for no text, an empty text or a text that is not a date.
// "HH:MM" in Benin time.
std::string heure(std::optional<std::string_view> iso);
// "1 janvier 2025" in Benin time.
std::string date(std::optional<std::string_view> iso);
// Elapsed time in words: "à l’instant", "7 min", "1 h 05".
// `maintenant` defaults to `horloge()`.
std::string depuis(std::optional<std::string_view> iso, std::optional<Instant> maintenant = std::nullopt);
// Upper-case first characters of the first two words (split on white space): "Awa Béa Kora" gives "AB".
std::string initiales(std::string_view nom);
// "il y a " + `depuis(iso)`, or "à l’instant" for a moment ago or no time.
std::string ilYa(std::string_view iso);
// "3 plats", "1 plat": `n` and `mot`, with an s from 2 on.
std::string pluriel(std::size_t n, const std::string& mot);
// A typed text without the white space around it (Unicode spaces included): "  Awa\u00a0" gives "Awa".
std::string rogne(std::string_view texte);

} // namespace format
