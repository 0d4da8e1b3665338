#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>

namespace velqor {

// Equality and hash of JSON values that ignore the order of object members:
// two objects are equal when they have the same keys with equal values,
// recursively; arrays compare element by element, in order; numbers compare
// by value (1 equals 1.0). `ordered_json`'s own == depends on member order.
// Equal values always have equal hashes.
class JsonDeepEquality {
  public:
    static bool equal(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
    static size_t hash(const nlohmann::ordered_json& value, size_t seed = 0);
};

}  // namespace velqor
