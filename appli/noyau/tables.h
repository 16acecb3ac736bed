// What the floor plan and the table lists show of a table as the server describes it, read
// tolerantly: a missing or wrongly typed member gives the default.
#pragma once

#include "noyau/json.h"
#include "noyau/lecture.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The table's "id": its text, a number's JSON text, nothing when absent.
std::string idTable(const Json& table);
// A place on the plan ("plan_x", "plan_y"): any number, nothing for another value.
std::optional<double> coordonneeTable(const Json& table, std::string_view cle);
// Its state ("couleur"), nothing when the server gives none.
std::optional<std::string> etatTable(const Json& table);
// The caption under its name: its seats when no session is open, else the amount left to pay, or
// the time since it opened once nothing is left.
std::string legendeTable(const Json& table);

// The tables as the floor plan draws them, in the same order, as values of the kit's plan table
// `T` (id, name, shape, place, state, caption): the staff floor and the owner's plan editor read a
// table alike. A template, so that the core need not see the kit.
template <class T> std::vector<T> tablesDuPlan(const std::vector<Json>& tables) {
    std::vector<T> res;
    res.reserve(tables.size());
    for (const Json& t : tables)
        res.push_back({.id = idTable(t),
                       .nom = lecture::texte(t, "nom_affiche"),
                       .forme = lecture::texte(t, "forme"),
                       .x = coordonneeTable(t, "plan_x"),
                       .y = coordonneeTable(t, "plan_y"),
                       .etat = etatTable(t),
                       .legende = legendeTable(t)});
    return res;
}
