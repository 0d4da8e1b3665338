#pragma once

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/analytics/ReportLevel.h"
#include "core/analytics/ReportUser.h"
#include "core/error/AnyError.h"

namespace velqor {

// One error event for the reporting service.
struct ReportEvent {
    // The error the event is about (its "throwable"), if any.
    std::optional<AnyError> throwable;
    std::chrono::sys_time<std::chrono::microseconds> timestamp;
    QString logger;
    std::optional<ReportLevel> level;
    // The formatted message.
    QString message;
    // Stack trace text, newest frame first (one frame per line).
    QString stackTrace;
    // Extra values by key ("LogRecord.sequenceNumber", ...).
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    // Set by the send filter; none until then.
    std::optional<ReportUser> user;

    // The event document:
    //   {"timestamp": "2024-05-01T07:15:27.123456Z", "platform": "native",
    //    "level": "error", "logger": ..., "message": {"formatted": ...},
    //    "exception": {"values": [{"type": <error kind>, "value": <error text>,
    //                              "stacktrace": {"frames": [...]}}]},
    //    "extra": {...}, "user": {...}}
    // "level", "exception", "stacktrace" and "user" only when there is one;
    // without an error the stack trace goes to the top-level "stacktrace".
    nlohmann::ordered_json toJson() const;

    // "2024-05-01T07:15:27.123456Z": UTC, microseconds.
    static std::string utcText(std::chrono::sys_time<std::chrono::microseconds> time);
    // {"frames": [{"function": <line>}, ...]}, oldest frame first.
    static nlohmann::ordered_json stackTraceJson(const QString& stackTrace);
};

}  // namespace velqor
