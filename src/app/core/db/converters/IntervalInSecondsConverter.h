#pragma once

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace velqor {

// A duration as a JSON integer of whole seconds (truncated toward zero), and
// back. A JSON value that is not an integer is refused with a type error.
class IntervalInSecondsConverter {
  public:
    static nlohmann::ordered_json toJson(std::chrono::microseconds value);
    static tl::expected<std::chrono::microseconds, QString> fromJson(
        const nlohmann::ordered_json& json);
};

}  // namespace velqor
