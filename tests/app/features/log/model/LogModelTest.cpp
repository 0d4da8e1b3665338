/*
 * Pins down the text forms and value semantics of the log model: level names and the choices
 * offered, the UTC time format of LogEntity, and how LogFailure prints, compares and is presented.
 * The timestamp cases go through LogParser first, so they cover its saturation together with the
 * clamping done when the text is made.
 */
#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "features/log/data/LogParser.h"
#include "features/log/model/LogEntity.h"
#include "features/log/model/LogFailure.h"
#include "singbox/model/LogLevel.h"
#include "support/ErrorValues.h"

namespace velqor {
namespace {

using namespace std::chrono;

// Names must match exactly, so "warning" finds nothing although "warn" exists. The choices stop at
// warn: error, fatal and panic are valid levels but are not offered.
TEST(LogLevel, NamesTextFormsAndChoices) {
    EXPECT_EQ(logLevelToString(LogLevel::warn), QStringLiteral("LogLevel.warn"));
    EXPECT_EQ(logLevelFromName(QStringLiteral("panic")), LogLevel::panic);
    EXPECT_EQ(logLevelFromName(QStringLiteral("warning")), std::nullopt);
    EXPECT_EQ(logLevelChoices(), (std::vector<LogLevel>{LogLevel::trace, LogLevel::debug,
                                                        LogLevel::info, LogLevel::warn}));
}

// The fraction has at least three digits and grows to six only when needed: 1 s and 1 µs prints
// 00:00:01.000001Z, while 123 ms prints .123Z.
TEST(LogEntity, TextFormShowsUtcTimeWithMicrosecondsWhenPresent) {
    const LogEntity entity{.level = LogLevel::info,
                           .time = sys_time<microseconds>(1s + 1us),
                           .message = QStringLiteral("started")};
    EXPECT_EQ(entity.toString(),
              QStringLiteral("LogEntity(level: LogLevel.info, time: 1970-01-01 00:00:01.000001Z, "
                             "message: started)"));

    const LogEntity later{
        .level = LogLevel::error,
        .time = sys_time<microseconds>(sys_days{2024y / March / 1} + 7h + 15min + 27s + 123ms),
        .message = QStringLiteral("x")};
    EXPECT_TRUE(later.toString().contains(QStringLiteral("time: 2024-03-01 07:15:27.123Z")));
}

// Timestamps beyond what the calendar holds (a peer may send any seconds)
// are shown at the nearest end of the calendar's range.
TEST(LogEntity, ExtremeCoreTimestampsAreClampedToTheCalendar) {
    // The largest int64 count of microseconds lies near the year 294247, far past the last year
    // 32767 that std::chrono can hold, so saturating in the parser is not enough. The last three
    // rows are within range and must print exactly; -1 s has to round down into 1969.
    const struct {
        std::int64_t seconds;
        std::int32_t nanos;
        const char* time;
    } cases[] = {
        {std::numeric_limits<std::int64_t>::min(), 0, "time: -32767-01-01 00:00:00.000Z"},
        {std::numeric_limits<std::int64_t>::min(), -999'999'999,
         "time: -32767-01-01 00:00:00.000Z"},
        {std::numeric_limits<std::int64_t>::max(), 999'999'999,
         "time: 32767-12-31 23:59:59.999999Z"},
        {-62'135'596'800, 0, "time: 0001-01-01 00:00:00.000Z"},
        {253'402'300'799, 999'999'000, "time: 9999-12-31 23:59:59.999999Z"},
        {-1, 0, "time: 1969-12-31 23:59:59.000Z"},
    };
    for (const auto& c : cases) {
        CoreLogMessage record;
        record.seconds = c.seconds;
        record.nanos = c.nanos;
        const auto text = LogParser::parseLogProto(record).toString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.time))) << text.toStdString();
    }
}

// Missing parts print as null. Equality takes the wrapped error and stack trace into account, so a
// failure that carries them differs from a bare one.
TEST(LogFailure, TextFormEqualityAndPresentation) {
    const LogFailure bare = LogUnexpectedFailure{};
    EXPECT_EQ(bare.toString(),
              QStringLiteral("LogFailure.unexpected(error: null, stackTrace: null)"));

    const LogFailure caught =
        LogUnexpectedFailure{{.error = testing::errorWithText(QStringLiteral("Exception: gone")),
                              .stackTrace = QStringLiteral("#0 read")}};
    EXPECT_EQ(caught.toString(),
              QStringLiteral("LogFailure.unexpected(error: Exception: gone, stackTrace: #0 read)"));
    EXPECT_EQ(caught, caught);
    EXPECT_NE(caught, bare);
    EXPECT_EQ(caught.marker(), FailureMarker::unexpected);

    // The family's own text ignores the wrapped error; ErrorPresenter unwraps it.
    const Translations en;
    EXPECT_EQ(caught.present(en), (PresentedError{QStringLiteral("Unexpected error"), {}}));
    EXPECT_EQ(bare.present(en), (PresentedError{QStringLiteral("Unexpected error"), {}}));
}

}  // namespace
}  // namespace velqor
