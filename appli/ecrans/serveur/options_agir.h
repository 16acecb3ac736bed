// The options of `agir` for the waiter's screens, built by a plain function: inside a coroutine
// body, a designated initializer that turns a string literal into an optional text does not
// compile with the project's compiler.
#pragma once

#include "ecrans/commun/agir.h"

#include <optional>
#include <string>

inline OptionsAgir optionsAgir(std::optional<std::string> succes, std::optional<std::string> titre = std::nullopt,
                               std::optional<std::string> description = std::nullopt) {
    OptionsAgir o;
    o.succes = std::move(succes);
    o.titre = std::move(titre);
    o.description = std::move(description);
    return o;
}
