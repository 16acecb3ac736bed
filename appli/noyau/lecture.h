// Tolerant readers over the server's JSON, for what screens and owner pages show: an absent, null or
// wrongly typed member counts as its default, so no field takes a list or a screen down. None of
// them throws. (The core's own readers stay strict where a wrong shape is an error to report.)
#pragma once

#include "noyau/json.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lecture {

// The member `cle` of `objet`; nullptr when `objet` is not an object or lacks it.
const Json* membre(const Json& objet, std::string_view cle);

// A text: the value when it is a text, else "" (or `defaut`).
std::string texte(const Json& valeur);
std::string texte(const Json& objet, std::string_view cle, std::string_view defaut = {});

// Whether `valeur` (a status, a role) is one of `valeurs`.
bool parmi(std::string_view valeur, std::initializer_list<const char*> valeurs);

// An integer: an integer value, or a real with no fractional part (1500.0 reads as 1500); nothing
// for any other value, a real with a fraction, one outside the 64-bit range or one not finite.
std::optional<std::int64_t> entier(const Json& valeur);
std::optional<std::int64_t> entier(const Json& objet, std::string_view cle);

// The integer `cle` as `entier` reads it, else `defaut`.
std::int64_t entierOu(const Json& objet, std::string_view cle, std::int64_t defaut = 0);

// Whether the member `cle` is the boolean true (`vrai`) or the boolean false (`faux`): an absent
// or otherwise typed member is neither.
bool vrai(const Json& objet, std::string_view cle);
bool faux(const Json& objet, std::string_view cle);

// The objects of a list, in order: its items that are objects; empty when the value is not a list.
std::vector<std::reference_wrapper<const Json>> objets(const Json& liste);
std::vector<std::reference_wrapper<const Json>> objets(const Json& objet, std::string_view cle);

// An object: the value when it is an object, else an empty object.
const Json& objet(const Json& valeur);
const Json& objet(const Json& parent, std::string_view cle);

} // namespace lecture
