// The French sentence shown to staff for each refusal code of the server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace messages {

// The 37 codes and their texts, in the table's order.
const std::vector<std::pair<std::string_view, std::string_view>>& textesRefus();

// The table's text for a known code; else `message` when given and not empty; else "Action refusée.".
std::string messageRefus(std::optional<std::string_view> code,
                         std::optional<std::string_view> message = std::nullopt);

} // namespace messages
