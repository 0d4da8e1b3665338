/*
 * Checks the exact text of log lines for the console and the file, using a fixed instant and a
 * fixed time zone so that the expected strings can be written out. Both forms begin with the time
 * of day; the console adds a padded level name, the file a level initial, and only the file writes
 * the error.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "app/core/logger/ScopedTimeZone.h"
#include "core/logger/ConsolePrinter.h"
#include "core/logger/FileLogPrinter.h"
#include "support/ErrorValues.h"

namespace velqor {
namespace {

using namespace std::chrono;

// 2024-03-01 07:15:27 UTC plus the given microseconds.
LogRecord recordAt(microseconds fraction, LoggerLevel level = LoggerLevel::info) {
    LogRecord record;
    record.level = level;
    record.loggerName = QStringLiteral("bootstrap");
    record.message = QStringLiteral("initializing [app info]");
    record.time = sys_time<microseconds>(sys_days{2024y / March / 1} + 7h + 15min + 27s + fraction);
    return record;
}

class LogLineFormat : public ::testing::Test {
  protected:
    testing::ScopedTimeZone utc{"UTC"};
};

// At least three digits are shown, and six when the fraction is not a whole number of
// milliseconds: 7us gives .000007, while 0us still gives .000.
TEST_F(LogLineFormat, TimeOfDayShowsMicrosecondsOnlyWhenNotZero) {
    EXPECT_EQ(recordAt(123ms).timeOfDay(), QStringLiteral("07:15:27.123"));
    EXPECT_EQ(recordAt(123456us).timeOfDay(), QStringLiteral("07:15:27.123456"));
    EXPECT_EQ(recordAt(7us).timeOfDay(), QStringLiteral("07:15:27.000007"));
    EXPECT_EQ(recordAt(0us).timeOfDay(), QStringLiteral("07:15:27.000"));
}

// The ten characters include the brackets, and one more space follows them. [INFO] has six
// characters, so four spaces fill it up and the separator makes five; [WARNING] has nine and gets
// two.
TEST_F(LogLineFormat, ConsoleLevelIsPaddedToTenCharacters) {
    const struct {
        LoggerLevel level;
        const char* line;
    } cases[] = {
        {LoggerLevel::debug, "07:15:27.123 [DEBUG]    [bootstrap] initializing [app info]"},
        {LoggerLevel::info, "07:15:27.123 [INFO]     [bootstrap] initializing [app info]"},
        {LoggerLevel::warning, "07:15:27.123 [WARNING]  [bootstrap] initializing [app info]"},
        {LoggerLevel::error, "07:15:27.123 [ERROR]    [bootstrap] initializing [app info]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConsolePrinter::formatLine(recordAt(123ms, c.level)), QString::fromUtf8(c.line));
    }
}

TEST_F(LogLineFormat, ConsoleWritesTheStackTraceButNotTheError) {
    std::vector<QByteArray> writes;
    // This writer collects each call. The line and the stack trace arrive as two writes, and the
    // trace, given without a final line break, gets one.
    ConsolePrinter printer([&writes](const QByteArray& text) { writes.push_back(text); });
    auto record = recordAt(123ms, LoggerLevel::error);
    record.error = testing::errorWithText(QStringLiteral("Exception: boom"));
    record.stackTrace = QStringLiteral("#0 main\n#1 start");

    printer.onLog(record);

    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0],
              QByteArray("07:15:27.123 [ERROR]    [bootstrap] initializing [app info]\n"));
    EXPECT_EQ(writes[1], QByteArray("#0 main\n#1 start\n"));
}

TEST_F(LogLineFormat, FileLineHasLevelInitialAndOptionalErrorAndStackLines) {
    EXPECT_EQ(FileLogPrinter::format(recordAt(123ms)),
              QByteArray("07:15:27.123 - [I] bootstrap: initializing [app info]\n"));

    auto record = recordAt(123456us, LoggerLevel::warning);
    record.error = testing::errorWithText(QStringLiteral("Exception: boom"));
    // This trace already ends in a line break and gets no second one; the error text has none and
    // receives one.
    record.stackTrace = QStringLiteral("#0 main\n#1 start\n");
    EXPECT_EQ(FileLogPrinter::format(record),
              QByteArray("07:15:27.123456 - [W] bootstrap: initializing [app info]\n"
                         "Exception: boom\n"
                         "#0 main\n#1 start\n"));

    const struct {
        LoggerLevel level;
        const char* initial;
    } initials[] = {{LoggerLevel::debug, "[D]"},
                    {LoggerLevel::info, "[I]"},
                    {LoggerLevel::warning, "[W]"},
                    {LoggerLevel::error, "[E]"}};
    for (const auto& c : initials) {
        EXPECT_TRUE(FileLogPrinter::format(recordAt(0us, c.level)).contains(c.initial))
            << c.initial;
    }
}

TEST_F(LogLineFormat, LocalTimeFollowsTheTimeZone) {
    // POSIX offsets are what must be added to local time to reach UTC, hence the minus sign for a
    // zone ahead of it: 07:15:27 becomes 10:45:27. This object ends before the fixture's, so the
    // zones are restored in reverse order.
    testing::ScopedTimeZone plusThreeThirty{"<+0330>-3:30"};  // POSIX form of UTC+03:30
    EXPECT_EQ(recordAt(123ms).timeOfDay(), QStringLiteral("10:45:27.123"));
}

}  // namespace
}  // namespace velqor
