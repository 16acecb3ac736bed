// The operation catalogue that the device carries: for each operation type, the actors the server
// accepts and the proof it needs (its level), so that the action runner knows which codes to ask.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace operations {

// Levels: "aucune", "pin", "pin+validateur", "pin|pin+validateur", "aucune|pin+validateur".
struct EntreeOperation {
    std::string_view type;
    // Staff roles, "cuisine" and "bar" screens, "client" or "systeme".
    std::vector<std::string_view> roles;
    std::string_view niveau;
};

// The 57 types, in alphabetical order of type.
const std::vector<EntreeOperation>& catalogue();

// The level of a type; "aucune" for a type not in the catalogue.
std::string_view niveau(std::string_view type);
// The actors of a type; empty for a type not in the catalogue.
std::span<const std::string_view> roles(std::string_view type);

} // namespace operations
