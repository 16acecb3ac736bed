// What the floor plan and the table lists show of a table as the server describes it, read
// tolerantly: a missing or wrongly typed member gives the default.
#pragma once

#include "noyau/json.h"

#include <optional>
#include <string>
#include <string_view>

// The table's "id": its text, a number's JSON text, nothing when absent.
std::string idTable(const Json& table);
// A place on the plan ("plan_x", "plan_y"): any number, nothing for another value.
std::optional<double> coordonneeTable(const Json& table, std::string_view cle);
// Its state ("couleur"), nothing when the server gives none.
std::optional<std::string> etatTable(const Json& table);
// The caption under its name: its seats when no session is open, else the amount left to pay, or
// the time since it opened once nothing is left.
std::string legendeTable(const Json& table);
