// How the ticket templates read the server's JSON: texts as they come, integers strictly.
#pragma once

#include "noyau/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace impression::champs {

// A text field: "" when absent or null, a number or a boolean written as it comes.
std::string texte(const Json& objet, std::string_view cle);
std::string texte(const Json& valeur);
// An integer field: nothing when absent or null; throws std::invalid_argument for anything but an
// integer (a malformed answer).
std::optional<std::int64_t> entier(const Json& objet, std::string_view cle);
// The list of objects under `cle` (an empty list when absent or null); throws std::invalid_argument
// for anything else.
const Json& objets(const Json& objet, std::string_view cle);
// The items of a list of texts joined by ", " (non-texts written as they come); "" for no list.
std::string joindre(const Json& liste);

} // namespace impression::champs
