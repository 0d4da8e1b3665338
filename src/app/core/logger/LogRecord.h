#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "core/error/AnyError.h"
#include "core/logger/LoggerLevel.h"

namespace velqor {

// One logged message, as every printer receives it.
struct LogRecord {
    LoggerLevel level = LoggerLevel::info;
    QString message;
    QString loggerName;
    // When the record was made; shown in local time.
    std::chrono::sys_time<std::chrono::microseconds> time;
    // From one process-wide counter, one step per record.
    std::int64_t sequenceNumber = 0;
    std::optional<AnyError> error;
    std::optional<QString> stackTrace;

    // The local time of day: "HH:MM:SS.mmm", followed by the microseconds
    // ("HH:MM:SS.mmmuuu") when these are not zero.
    QString timeOfDay() const;
};

}  // namespace velqor
