/*
 * Checks how LogParser::parseLogProto turns a CoreLogMessage into a LogEntity: the level is
 * mapped, seconds and nanoseconds are joined into one microsecond time, and the message is carried
 * over. Tables of cases cover the edges of the level and time ranges.
 */
#include <gtest/gtest.h>

#include <limits>

#include "features/log/data/LogParser.h"

namespace velqor {
namespace {

using namespace std::chrono;

// The numbers 6, -1 and 1000 match no mapped level and must fall back to debug, so an unexpected
// level never fails the parsing.
TEST(LogParser, MapsCoreLevelsWithTraceAndUnknownAsDebug) {
    const struct {
        int coreLevel;
        LogLevel level;
    } cases[] = {
        {CoreLogMessage::levelTrace, LogLevel::debug},
        {CoreLogMessage::levelDebug, LogLevel::debug},
        {CoreLogMessage::levelInfo, LogLevel::info},
        {CoreLogMessage::levelWarning, LogLevel::warn},
        {CoreLogMessage::levelError, LogLevel::error},
        {CoreLogMessage::levelFatal, LogLevel::fatal},
        {6, LogLevel::debug},
        {-1, LogLevel::debug},
        {1000, LogLevel::debug},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            LogParser::parseLogProto(CoreLogMessage{.level = c.coreLevel, .message = {}}).level,
            c.level)
            << c.coreLevel;
    }
}

// The time is seconds times 1'000'000 plus nanos divided by 1000, with the remainder dropped: 1 s
// and 1500 ns give 1'000'001, while 999 ns add nothing.
TEST(LogParser, TruncatesNanosecondsToMicrosecondsInUtc) {
    const struct {
        std::int64_t seconds;
        std::int32_t nanos;
        std::int64_t micros;
    } cases[] = {
        {1, 1500, 1'000'001},
        {1, 999, 1'000'000},
        {0, 0, 0},
        {1'709'277'327, 123'456'789, 1'709'277'327'123'456},
        // Out-of-range timestamps saturate instead of overflowing.
        {std::numeric_limits<std::int64_t>::max(), 0, std::numeric_limits<std::int64_t>::max()},
        {std::numeric_limits<std::int64_t>::min(), 0, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        const auto entity = LogParser::parseLogProto(
            CoreLogMessage{.message = {}, .seconds = c.seconds, .nanos = c.nanos});
        EXPECT_EQ(entity.time.time_since_epoch().count(), c.micros) << c.seconds << " " << c.nanos;
    }
}

// LogEntity has no field for the type, and the prefix and markup in the message must survive
// unchanged.
TEST(LogParser, KeepsTheMessageAndIgnoresTheType) {
    const CoreLogMessage record{.level = CoreLogMessage::levelInfo,
                                .type = 2,
                                .message = QStringLiteral("+0800 2024 INFO [dns] ready <b>x</b>"),
                                .seconds = 1,
                                .nanos = 1500};
    EXPECT_EQ(LogParser::parseLogProto(record),
              (LogEntity{.level = LogLevel::info,
                         .time = sys_time<microseconds>(1s + 1us),
                         .message = QStringLiteral("+0800 2024 INFO [dns] ready <b>x</b>")}));
}

}  // namespace
}  // namespace velqor
