// Days, times of day and presence as the staff modules and the owner's pages show them: the day
// pickers' labels, the time fields' reading, worked time and a time-clock row's presence.
#pragma once

#include "noyau/format.h"
#include "noyau/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The label of the day `n` days after `date` in a day picker: "Aujourd’hui" (0), "Demain" (1), else
// the short weekday and the day of the month ("sam. 7"), in Benin time.
std::string libelleJour(format::Instant date, int n);

// The Benin calendar day `n` days after `date`, as "YYYY-MM-DD", whatever the device's time zone.
std::string jourIso(format::Instant date, int n);

// A time of day typed by a person: an hour of one or two digits, then optionally a separator
// (":", "h", "H", "." or a blank) with optional minutes of exactly two digits, or two digits of minutes
// directly ("7", "7h", "7:30", "7 30", "730", " 9 h 05 "). Gives (hour, minute) for 0..23 and 0..59,
// nothing otherwise. ASCII digits and blanks only.
std::optional<std::pair<int, int>> lireHeure(std::string_view texte);

// Minutes of work: "45 min" below one hour, else "2 h 05".
std::string dureeTravail(int64_t minutes);

// The presence of one row of "/equipe/pointages": "Là depuis 08:05", "En pause", "Parti · 2 h 05",
// "Attendu à 09:00" or "Pas encore là".
std::string etatPointage(const Json& ligne);
