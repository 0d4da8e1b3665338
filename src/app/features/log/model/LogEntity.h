#pragma once

#include <QString>
#include <chrono>

#include "singbox/model/LogLevel.h"

namespace velqor {

// One record of the core's log, as the logs page shows it.
struct LogEntity {
    LogLevel level = LogLevel::info;
    // UTC, to the microsecond.
    std::chrono::sys_time<std::chrono::microseconds> time;
    QString message;

    friend bool operator==(const LogEntity&, const LogEntity&) = default;

    // "LogEntity(level: LogLevel.info, time: 1970-01-01 00:00:01.000001Z, message: ...)";
    // the microseconds are shown only when not zero.
    QString toString() const;

    // The standard text of a UTC date-time: "2024-05-01 08:09:10.123Z", with
    // six fraction digits ("...10.123456Z") when the microseconds are not zero.
    static QString timeText(std::chrono::sys_time<std::chrono::microseconds> time);
};

}  // namespace velqor
