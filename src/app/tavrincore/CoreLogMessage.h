#pragma once

#include <QString>
#include <cstdint>

namespace velqor {

// One record of the core's log as the core protocol carries it
// (tvcore.LogMessage); the core bridge fills it from the received message.
struct CoreLogMessage {
    // Core log levels (tvcore.LogLevel) as sent; an unknown number is kept as is.
    static constexpr int levelTrace = 0;
    static constexpr int levelDebug = 1;
    static constexpr int levelInfo = 2;
    static constexpr int levelWarning = 3;
    static constexpr int levelError = 4;
    static constexpr int levelFatal = 5;

    int level = levelTrace;
    int type = 0;  // tvcore.LogType; not used by the log views
    QString message;
    // google.protobuf.Timestamp: seconds and nanoseconds since the epoch, UTC.
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;

    friend bool operator==(const CoreLogMessage&, const CoreLogMessage&) = default;
};

}  // namespace velqor
