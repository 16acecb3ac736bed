// The kitchen or bar order ticket of one kitchen ticket of "/cuisine/tickets", and the date and
// time printed on every ticket.
#pragma once

#include "noyau/format.h"
#include "noyau/impression/ticket.h"
#include "noyau/json.h"

#include <string>

namespace impression {

// dd/MM/yyyy HH:mm in Benin time.
std::string dateHeure(format::Instant moment);

// Station, destination in large print, time, the dishes still to make with their options and
// notes, and the kitchen note. A "cree_le" that is absent or unreadable gives the current time of
// `format::horloge`. Throws std::invalid_argument when "lignes" is not a list of objects.
Ticket ticketCuisine(const Json& ticket);

} // namespace impression
