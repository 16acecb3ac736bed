// What the staff modules share: whether they are offered on this device, and the day and
// time-of-day routines of their day pickers and time fields (also used by owner pages).
#pragma once

#include "noyau/format.h"

#include "moteur/etat/fournisseurs.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The staff modules are offered on this device (always).
inline const moteur::Fournisseur<bool> modulesProposesProvider([](moteur::Ref) { return true; });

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
