#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velqor::platform {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
// Keys of a map may be any value; the order of entries is kept as received.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

using EncodableVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                 std::vector<int32_t>, std::vector<int64_t>, std::vector<double>, EncodableList,
                 EncodableMap, std::vector<float>>;

// A value of the standard message codec: null, booleans, numbers, text, typed
// arrays, lists and maps.
class EncodableValue : public EncodableVariant {
  public:
    using EncodableVariant::EncodableVariant;
    EncodableValue(const char* text) : EncodableVariant(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    template <typename T>
    const T* get() const {
        return std::get_if<T>(this);
    }

    // Looks up a text key in a map value; nullptr when this is no map or the key is absent.
    const EncodableValue* find(const std::string& key) const;

    friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
        return static_cast<const EncodableVariant&>(a) == static_cast<const EncodableVariant&>(b);
    }
};

}  // namespace velqor::platform
