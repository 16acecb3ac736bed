// JSON values as the server sends them: key order kept, integers told apart from reals.
#pragma once

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
