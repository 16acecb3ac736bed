// JSON values as the server sends them: key order kept, integers told apart from reals.
#pragma once

#include <nlohmann/json_fwd.hpp>

using Json = nlohmann::ordered_json;
