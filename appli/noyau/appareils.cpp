/*
 * Converts device kinds to and from their server names through one table indexed by the enum's
 * value, and checks pairing codes.
 */
#include "noyau/appareils.h"

#include <algorithm>
#include <array>

namespace {

// Order must match TypeAppareil's declaration, since each enum value is used as the index.
constexpr std::array<std::string_view, 5> nomsTypes{"caisse", "telephone", "cuisine", "bar", "relais"};

} // namespace

std::string_view nomTypeAppareil(TypeAppareil type) {
    return nomsTypes.at(static_cast<std::size_t>(type));
}

std::optional<TypeAppareil> typeAppareilNomme(std::string_view nom) {
    for (std::size_t i = 0; i < nomsTypes.size(); ++i)
        if (nomsTypes[i] == nom) return static_cast<TypeAppareil>(i);
    return std::nullopt;
}

bool codeLiaisonValable(std::string_view code) {
    return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}
