// Calendar days of the venue. "Today" is the day in Benin (UTC+1, no daylight saving) whatever
// the device's own zone; a bare day ("2026-12-14") is a calendar date, read and written as that
// date on every device, never shifted by a zone. Periods are whole days, both ends included.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace jours {

using Jour = std::chrono::year_month_day;
using Instant = std::chrono::system_clock::time_point;

// The Benin day of an instant.
Jour jourBenin(Instant instant);
// Today in Benin, by the application clock (`format::horloge`).
Jour aujourdhui();

// "YYYY-MM-DD" (four-digit year, two-digit month and day) as a valid calendar day, else nothing.
std::optional<Jour> lire(std::string_view iso);
// The day `n` days after `jour` (before it when `n` is negative).
Jour decaler(Jour jour, int n);
// 1 for Monday … 7 for Sunday.
int jourDeSemaine(Jour jour);
// The first day of the month of `jour`, and the number of days of that month (28 to 31).
Jour premierDuMois(Jour jour);
int longueurDuMois(Jour jour);

// "2025-03-05": the form sent to the server.
std::string isoDuJour(Jour jour);
// "05/03/2025": the form shown to people.
std::string jourCourt(Jour jour);

// Whole days from `debut` to `fin`, both included.
struct Periode {
    Jour debut;
    Jour fin;
    bool operator==(const Periode&) const = default;

    bool contient(Jour jour) const { return debut <= jour && jour <= fin; }
    // The instants that bound it in Benin time: 00:00 of `debut` (included) to 00:00 of the day
    // after `fin` (excluded).
    Instant depuis() const;
    Instant jusqua() const;
};

// The week (Monday to Sunday) and the month that hold `jour`.
Periode semaine(Jour jour);
Periode mois(Jour jour);

} // namespace jours
