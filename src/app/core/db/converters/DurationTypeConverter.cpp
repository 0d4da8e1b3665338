/*
 * Converts optional durations between microseconds in memory and whole seconds in the database,
 * passing absence through both ways.
 */
#include "core/db/converters/DurationTypeConverter.h"

#include <limits>

namespace velqor {

std::optional<qint64> DurationTypeConverter::toSql(
    const std::optional<std::chrono::microseconds>& value) {
    if (!value) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(*value).count();
}

tl::expected<std::optional<std::chrono::microseconds>, QString> DurationTypeConverter::fromSql(
    const std::optional<qint64>& seconds) {
    if (!seconds) {
        return std::nullopt;
    }
    // The limit is 9223372036854 seconds. Beyond it, in either direction, multiplying by 1000000
    // would overflow the 64-bit microsecond count.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000000;
    if (*seconds > limit || *seconds < -limit) {
        return tl::make_unexpected(QStringLiteral("Duration out of range: %1 s").arg(*seconds));
    }
    return std::chrono::microseconds(std::chrono::seconds(*seconds));
}

}  // namespace velqor
