#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <tl/expected.hpp>

namespace velqor {

// Durations in the database: whole seconds, truncated toward zero. An absent
// duration is NULL and NULL reads back as absent.
class DurationTypeConverter {
  public:
    static std::optional<qint64> toSql(const std::optional<std::chrono::microseconds>& value);
    // Fails only for a number of seconds too large for a duration.
    static tl::expected<std::optional<std::chrono::microseconds>, QString> fromSql(
        const std::optional<qint64>& seconds);
};

}  // namespace velqor
