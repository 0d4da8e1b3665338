/*
 * Converts one core log record into a display record: the level by a switch, the time by joining
 * seconds and nanoseconds, the message unchanged. Odd levels or timestamps are mapped to a
 * substitute and do not cause an error.
 */
#include "features/log/data/LogParser.h"

#include <limits>

namespace velqor {

namespace {
LogLevel levelOf(int coreLevel) {
    switch (coreLevel) {
        case CoreLogMessage::levelDebug:
            return LogLevel::debug;
        case CoreLogMessage::levelInfo:
            return LogLevel::info;
        case CoreLogMessage::levelWarning:
            return LogLevel::warn;
        case CoreLogMessage::levelError:
            return LogLevel::error;
        case CoreLogMessage::levelFatal:
            return LogLevel::fatal;
        default:
            return LogLevel::debug;  // TRACE and any unknown level
    }
}

// seconds * 10^6 + nanos / 1000, saturated instead of overflowing on absurd
// timestamps from the peer.
std::int64_t microsSinceEpoch(std::int64_t seconds, std::int32_t nanos) {
    std::int64_t micros = 0;
    // For example, 2 s and 1'500'999 ns give 2'000'000 + 1'500 = 2'001'500. If the product does
    // not fit, the sign of seconds picks the end of the range.
    if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000}, &micros)) {
        return seconds < 0 ? std::numeric_limits<std::int64_t>::min()
                           : std::numeric_limits<std::int64_t>::max();
    }
    std::int64_t total = 0;
    // A sum overflows only when both parts have the same sign, so the sign of micros tells which
    // end was passed.
    if (__builtin_add_overflow(micros, std::int64_t{nanos / 1000}, &total)) {
        return micros < 0 ? std::numeric_limits<std::int64_t>::min()
                          : std::numeric_limits<std::int64_t>::max();
    }
    return total;
}
}  // namespace

LogEntity LogParser::parseLogProto(const CoreLogMessage& record) {
    using namespace std::chrono;
    return LogEntity{
        .level = levelOf(record.level),
        .time =
            sys_time<microseconds>(microseconds(microsSinceEpoch(record.seconds, record.nanos))),
        .message = record.message,
    };
}

}  // namespace velqor
