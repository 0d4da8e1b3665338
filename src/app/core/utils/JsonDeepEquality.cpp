/*
 * Compares and hashes JSON trees by recursion, with objects treated as unordered and arrays as
 * ordered. The two functions must change together: whatever equality ignores, such as member order
 * or 1 against 1.0, the hash has to ignore too, or equal values would get different hashes.
 */
#include "core/utils/JsonDeepEquality.h"

#include <QHash>
#include <string>

namespace velqor {

bool JsonDeepEquality::equal(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    // Testing either side sends a mixed pair such as {} and [] to false here, so the lookup below
    // runs only on objects.
    if (a.is_object() || b.is_object()) {
        if (!a.is_object() || !b.is_object() || a.size() != b.size()) {
            return false;
        }
        // With equal sizes a one-way lookup is enough: an extra key in b would leave one of a's
        // keys missing there.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !equal(it.value(), *other)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_array() || b.is_array()) {
        if (!a.is_array() || !b.is_array() || a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (!equal(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

size_t JsonDeepEquality::hash(const nlohmann::ordered_json& value, size_t seed) {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Type::object: {
            // Member hashes are summed: the same whatever their order.
            size_t members = 0;
            for (auto it = value.begin(); it != value.end(); ++it) {
                // The key's hash seeds its value's hash, so {"x":1,"y":2} and {"x":2,"y":1} sum
                // different terms.
                members += hash(it.value(), qHash(QByteArray::fromStdString(it.key())));
            }
            return qHashMulti(seed, 1, members);
        }
        case Type::array: {
            seed = qHashMulti(seed, 2, value.size());
            for (const auto& element : value) {
                // Each element's hash seeds the next, which makes the order count.
                seed = hash(element, seed);
            }
            return seed;
        }
        case Type::string:
            return qHashMulti(seed, 3,
                              QByteArray::fromStdString(value.get_ref<const std::string&>()));
        case Type::boolean:
            return qHashMulti(seed, 4, value.get<bool>());
        case Type::number_integer:
        case Type::number_unsigned:
        case Type::number_float:
            // Every number by its double value, as == compares mixed kinds.
            return qHashMulti(seed, 5, value.get<double>());
        default:
            return qHashMulti(seed, 0);
    }
}

}  // namespace velqor
