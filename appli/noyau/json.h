// JSON values as the server sends them: key order kept, integers told apart from reals.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects that the device decodes. Every answer and stored copy
// it reads nests a few levels; a deeper text is refused before it is decoded, so that no later copy,
// comparison or dump of the value can exhaust the stack.
inline constexpr int kProfondeurJsonMax = 128;

// The value of a JSON text, or a discarded value (`is_discarded()`) when the text is not JSON or
// nests deeper than kProfondeurJsonMax. Never throws for a bad text.
Json decoderJson(std::string_view texte);
