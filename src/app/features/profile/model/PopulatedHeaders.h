#pragma once

#include <nlohmann/json.hpp>

namespace velqor {

// The subscription headers collected for a profile: a JSON object from header
// name to any JSON value, in the order the parser produced them. Profiles
// compare and hash it with JsonDeepEquality (member order does not count).
using PopulatedHeaders = nlohmann::ordered_json;

}  // namespace velqor
