// What the kitchen and bar board reads in a ticket of "/cuisine/tickets": its station, its column,
// its title, its age, whether it is late and the status it goes to next; and where a line's dish
// stands on the menu. Every reader takes the server's JSON as it comes (an absent or wrongly typed
// member counts as its default) and never throws.
#pragma once

#include "noyau/appareils.h"
#include "noyau/format.h"
#include "noyau/json.h"

#include <optional>
#include <string>
#include <string_view>

// The station a board shows: the kitchen, the bar, or both.
enum class Poste { cuisine, bar, tout };

namespace cuisine {

// "cuisine", "bar" or "tout": the value of the `poste` query and of a menu category's station.
std::string_view nomPoste(Poste poste);
// The station of a device that has not picked one: its own for a kitchen or a bar, both otherwise.
Poste posteDeAppareil(TypeAppareil type);
// "Cuisine", "Bar", "Cuisine et bar".
std::string titrePoste(Poste poste);
// "/cuisine/tickets", followed by "?poste=" and the station's name for one station.
std::string cheminTickets(Poste poste);
// "/menus/" and the venue's short name as one path segment; none without a usable short name.
std::optional<std::string> cheminCarte(const Json& etablissement);

// "Table 4", else the order's number, else "Comptoir".
std::string titre(const Json& ticket);
// The options and the note of a line, empty ones left out, joined with " · ".
std::string detail(const Json& ligne);
// The status a ticket goes to from `statut`: "en_preparation", "pret", then "remis".
std::string avancer(std::string_view statut);

// The late threshold of a station in minutes: the venue's `retard_bar_min` for "bar",
// `retard_cuisine_min` otherwise; 15 when absent or not a whole number.
std::int64_t seuilRetard(const Json& etablissement, std::string_view poste);
// When the ticket was made; none when `cree_le` is missing or not a date-time.
std::optional<format::Instant> creation(const Json& ticket);
// Late: flagged by the server, or still to make and older than its station's threshold (strictly).
bool enRetard(const Json& ticket, const Json& etablissement, format::Instant maintenant);
// "12 min", "En retard · 1 h 05"; "" when the creation time cannot be read (and not late).
std::string age(const Json& ticket, bool retard, format::Instant maintenant);

// The first dish of the menu, categories then dishes in order, whose name is exactly `nom`.
const Json* platNomme(const Json& carte, std::string_view nom);

} // namespace cuisine
