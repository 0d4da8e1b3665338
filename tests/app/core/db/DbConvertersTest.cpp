/*
 * Checks how date-times and durations are turned into stored values and read back. Date-times are
 * text: UTC ends in Z, local time carries its offset, and reading gives back the same two kinds.
 * Durations are whole seconds, as a number in the database or in JSON. Where the result depends on
 * the local zone, a test sets the zone for a scope, so the expected offsets do not depend on the
 * machine.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <chrono>

#include "DbTestSupport.h"
#include "core/db/converters/DateTimeTextConverter.h"
#include "core/db/converters/DurationTypeConverter.h"
#include "core/db/converters/IntervalInSecondsConverter.h"

using namespace velqor;
using namespace std::chrono_literals;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

}  // namespace

TEST(DateTimeTextConverter, WritesUtcWithZAndLocalWithItsOffset) {
    EXPECT_EQ(DateTimeTextConverter::toSql(utc(2024, 3, 1, 10, 20, 30, 456)),
              QStringLiteral("2024-03-01T10:20:30.456Z"));
    // A year below 1000 is padded to four digits, so 812 is written as 0812.
    EXPECT_EQ(DateTimeTextConverter::toSql(utc(812, 1, 2, 3, 4, 5)),
              QStringLiteral("0812-01-02T03:04:05.000Z"));

    // POSIX zone strings count hours west of Greenwich as positive, so "IRST-3:30" is three and a
    // half hours ahead of UTC.
    const velqor::testing::ScopedTimeZone tehran("IRST-3:30");
    const QDateTime local(QDate(2024, 7, 1), QTime(12, 0, 0, 7), Qt::LocalTime);
    EXPECT_EQ(DateTimeTextConverter::toSql(local),
              QStringLiteral("2024-07-01T12:00:00.007 +03:30"));
    // Takes over while the first zone object is still alive. In July the daylight rule applies, so
    // 12:00 UTC is 08:00 at -04:00.
    const velqor::testing::ScopedTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(DateTimeTextConverter::toSql(utc(2024, 7, 1, 12, 0, 0).toLocalTime()),
              QStringLiteral("2024-07-01T08:00:00.000 -04:00"));

    // A date-time with a fixed offset is written as the same instant in local time.
    const QDateTime fixed(QDate(2024, 7, 1), QTime(12, 0), QTimeZone(3 * 3600 + 1800));
    // New York is still the local zone: 12:00 at +03:30 is 08:30 UTC and so 04:30 at -04:00. The
    // instant is kept, the original offset is not.
    const auto back = DateTimeTextConverter::fromSql(DateTimeTextConverter::toSql(fixed));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toMSecsSinceEpoch(), fixed.toMSecsSinceEpoch());
    EXPECT_EQ(back->timeSpec(), Qt::LocalTime);
}

TEST(DateTimeTextConverter, ReadsOffsetsAsLocalAndEverythingElseAsUtc) {
    // instant is the expected moment in UTC; local says whether the result must be in local time
    // instead of UTC.
    struct Case {
        const char* text;
        QDateTime instant;
        bool local;
    };
    // For example, 03:04:05 at +03:30 is 23:34:05 UTC of the day before. An offset of zero still
    // counts as local, a text without a zone is taken as UTC, and 24:00 carries over to the next
    // day.
    const std::vector<Case> cases = {
        {"2024-01-02T03:04:05.000 +03:30", utc(2024, 1, 1, 23, 34, 5), true},
        {"2024-01-02T03:04:05+0330", utc(2024, 1, 1, 23, 34, 5), true},
        {"2024-01-02T03:04:05.250 -01", utc(2024, 1, 2, 4, 4, 5, 250), true},
        {"2024-01-02T03:04:05.000 +00:00", utc(2024, 1, 2, 3, 4, 5), true},
        {"2024-01-02 03:04:05", utc(2024, 1, 2, 3, 4, 5), false},
        {"2024-01-02T03:04:05.123456Z", utc(2024, 1, 2, 3, 4, 5, 123), false},
        {"20240102T030405", utc(2024, 1, 2, 3, 4, 5), false},
        {"2024-01-02T03:04", utc(2024, 1, 2, 3, 4, 0), false},
        {"2024-12-31T24:00:00Z", utc(2025, 1, 1, 0, 0, 0), false},
    };
    const velqor::testing::ScopedTimeZone tehran("IRST-3:30");
    // 03:04:05 at -01:00 is 04:04:05 UTC, which a zone three and a half hours ahead shows as
    // 07:34:05.
    EXPECT_EQ(
        DateTimeTextConverter::fromSql(QStringLiteral("2024-01-02T03:04:05.000 -01:00"))->time(),
        QTime(7, 34, 5));
    for (const auto& c : cases) {
        const auto read = DateTimeTextConverter::fromSql(QString::fromLatin1(c.text));
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->toUTC(), c.instant) << c.text;
        EXPECT_EQ(read->timeSpec(), c.local ? Qt::LocalTime : Qt::UTC) << c.text;
    }
    // Unreadable text gives no value; a one-digit offset and slashes in the date are refused as
    // well.
    for (const char* bad : {"", "soon", "2024-01-02T03:04:05 +3", "2024/01/02"}) {
        EXPECT_FALSE(DateTimeTextConverter::fromSql(QString::fromLatin1(bad))) << bad;
    }
}

TEST(DurationTypeConverter, WholeSecondsTruncatedTowardZero) {
    using std::chrono::microseconds;
    // 90.9 s becomes 90, and -1.5 s becomes -1 where rounding down would give -2.
    EXPECT_EQ(DurationTypeConverter::toSql(microseconds(90900000)), 90);
    EXPECT_EQ(DurationTypeConverter::toSql(microseconds(-1500000)), -1);
    EXPECT_EQ(DurationTypeConverter::toSql(std::nullopt), std::nullopt);
    EXPECT_EQ(DurationTypeConverter::fromSql(90), microseconds(90s));
    EXPECT_EQ(DurationTypeConverter::fromSql(std::nullopt), std::nullopt);
    // So many seconds do not fit into 64 bits as microseconds, so there is no value instead of an
    // overflowed one.
    EXPECT_FALSE(DurationTypeConverter::fromSql(std::numeric_limits<qint64>::max()));
}

TEST(IntervalInSecondsConverter, IntegersOfSecondsOnly) {
    using nlohmann::ordered_json;
    using std::chrono::microseconds;
    EXPECT_EQ(IntervalInSecondsConverter::toJson(microseconds(90900000)), ordered_json(90));
    EXPECT_EQ(IntervalInSecondsConverter::toJson(microseconds(-1500000)), ordered_json(-1));
    EXPECT_EQ(IntervalInSecondsConverter::fromJson(ordered_json(600)), microseconds(600s));
    // Near types are not converted: 600.0 is refused although it is a whole number.
    for (const auto& bad : {ordered_json(600.0), ordered_json("600"), ordered_json(nullptr),
                            ordered_json::array({600})}) {
        const auto refused = IntervalInSecondsConverter::fromJson(bad);
        ASSERT_FALSE(refused) << bad.dump();
        EXPECT_TRUE(refused.error().contains(QStringLiteral("type"))) << bad.dump();
    }
}

// The forms toSql writes are read by a shortcut; whatever it reads, it reads
// as the general parser does (same instant, same kind), and fields out of
// range still carry over.
TEST(DateTimeTextConverter, ItsOwnFormsReadLikeTheGeneralParse) {
    // In this zone the clock skips an hour on 10 March 2024 and repeats one on 3 November, so
    // 02:30 does not exist and 01:30 exists twice, told apart by its offset.
    const velqor::testing::ScopedTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
    for (const char* text :
         {"2024-03-01T10:20:30.456Z", "0001-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999Z",
          "2024-02-29T12:00:00.000Z", "2024-03-10T02:30:00.000 -05:00",
          "2024-11-03T01:30:00.000 -04:00", "2024-11-03T01:30:00.000 -05:00",
          "2024-07-01T12:00:00.007 +03:30", "2024-07-01T12:00:00.007 +14:00",
          "2024-07-01T12:00:00.007 -12:00", "2024-13-01T00:00:00.000Z", "2023-02-29T00:00:00.000Z",
          "2024-12-31T24:00:00.000Z", "2024-01-01T00:00:60.000 +01:00",
          "2024-01-01T00:00:00.000 +99:99", "0000-01-01T00:00:00.000Z",
          "2024-01-0xT00:00:00.000Z"}) {
        const QString written = QString::fromLatin1(text);
        auto general = DateTimeTextConverter::parseIso8601(written);
        if (general && !written.endsWith(QLatin1Char('Z'))) {
            // Brings the general result to local time, the kind fromSql returns for a text with an
            // offset.
            general = general->toLocalTime();
        }
        const auto read = DateTimeTextConverter::fromSql(written);
        // Both must refuse the same texts; where neither gives a value there is nothing more to
        // compare.
        ASSERT_EQ(read.has_value(), general.has_value()) << text;
        if (read) {
            EXPECT_EQ(read->toMSecsSinceEpoch(), general->toMSecsSinceEpoch()) << text;
            EXPECT_EQ(read->timeSpec(), general->timeSpec()) << text;
        }
    }
}
