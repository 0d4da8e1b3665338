/*
 * Converts durations to whole JSON seconds and back, checking type and range before the
 * multiplication to microseconds.
 */
#include "core/db/converters/IntervalInSecondsConverter.h"

#include <limits>

namespace velqor {

nlohmann::ordered_json IntervalInSecondsConverter::toJson(std::chrono::microseconds value) {
    return std::chrono::duration_cast<std::chrono::seconds>(value).count();
}

tl::expected<std::chrono::microseconds, QString> IntervalInSecondsConverter::fromJson(
    const nlohmann::ordered_json& json) {
    // A floating-point number such as 2.0 is refused too, even though its value is whole.
    if (!json.is_number_integer()) {
        return tl::make_unexpected(
            QStringLiteral("type '%1' is not a subtype of type 'int'").arg(json.type_name()));
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000000;
    // Large unsigned values are tested before the signed read: 18446744073709551615 would turn
    // into -1 there and pass the range check below.
    if (json.is_number_unsigned() &&
        json.get<std::uint64_t>() > static_cast<std::uint64_t>(limit)) {
        return tl::make_unexpected(QStringLiteral("Interval out of range"));
    }
    const auto seconds = json.get<qint64>();
    if (seconds > limit || seconds < -limit) {
        return tl::make_unexpected(QStringLiteral("Interval out of range"));
    }
    return std::chrono::microseconds(std::chrono::seconds(seconds));
}

}  // namespace velqor
