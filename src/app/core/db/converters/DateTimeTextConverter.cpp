/*
 * Turns date-times into database text and back. Writing joins the wall clock with "Z" or with the
 * local offset. Reading first tries a fixed-position reader for those layouts and hands whatever
 * it refuses to a parser built on a regular expression, after settling the zone: a text with an
 * offset at its end goes in as it is, another one ends in "Z". Both readers hold the clock reading
 * as UTC while they do arithmetic, so daylight saving time cannot disturb it, and convert to local
 * time last.
 */
#include "core/db/converters/DateTimeTextConverter.h"

#include <QRegularExpression>
#include <cstdlib>
#include <optional>

namespace velqor {

namespace {

// The width is a minimum: a longer number is not cut. Callers pass absolute values and write the
// sign themselves.
QString pad(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Years within four digits keep the short form, -44 giving "-0044". Beyond that a sign and six
// digits are written, 12345 giving "+012345", which the year group of iso8601 accepts.
QString yearText(int year) {
    if (year >= -9999 && year <= 9999) {
        return (year < 0 ? QStringLiteral("-") : QString()) + pad(std::abs(year), 4);
    }
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(std::abs(year), 6);
}

// "yyyy-MM-ddTHH:mm:ss.zzz" of the date-time's own wall clock.
QString wallClockText(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return yearText(date.year()) + QLatin1Char('-') + pad(date.month(), 2) + QLatin1Char('-') +
           pad(date.day(), 2) + QLatin1Char('T') + pad(time.hour(), 2) + QLatin1Char(':') +
           pad(time.minute(), 2) + QLatin1Char(':') + pad(time.second(), 2) + QLatin1Char('.') +
           pad(time.msec(), 3);
}

// Matches " +03:30", "+0330" and "-05". The expression is built on the first call and then shared.
const QRegularExpression& offsetAtEnd() {
    static const QRegularExpression re(QStringLiteral(R"( ?[-+]\d{2}(?::?\d{2})?$)"));
    return re;
}

// Groups: 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 the offset's
// sign, 10 and 11 its hours and minutes. Group 8 filled with group 9 empty means "Z". parseIso8601
// relies on these numbers.
const QRegularExpression& iso8601() {
    static const QRegularExpression re(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"                        // date
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"  // time
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));            // zone
    return re;
}

// The digits of `text` from `at`, `count` of them, as a number; -1 when one
// is no ASCII digit.
int digitsAt(QStringView text, qsizetype at, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The two forms toSql writes for years 1 to 9999, read without regular
// expressions: "yyyy-MM-ddTHH:mm:ss.zzzZ" (UTC) and "yyyy-MM-ddTHH:mm:ss.zzz
// +HH:MM" (converted to local time). Anything else, including fields out of
// range (which the general parser carries over), is left to that parser.
std::optional<QDateTime> readWrittenForm(QStringView text) {
    // The length is tested before any indexing, and the fixed positions below depend on it: 23
    // characters up to the milliseconds, then 1 for "Z" or 7 for a blank and "+HH:MM".
    const bool utc = text.size() == 24 && text[23] == QLatin1Char('Z');
    const bool offset = text.size() == 30 && text[23] == QLatin1Char(' ') &&
                        (text[24] == QLatin1Char('+') || text[24] == QLatin1Char('-')) &&
                        text[27] == QLatin1Char(':');
    if (!utc && !offset) {
        return std::nullopt;
    }
    if (text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') ||
        text[10] != QLatin1Char('T') || text[13] != QLatin1Char(':') ||
        text[16] != QLatin1Char(':') || text[19] != QLatin1Char('.')) {
        return std::nullopt;
    }
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    const int millis = digitsAt(text, 20, 3);
    // A year of 0 is refused here along with the -1 of a failed read.
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millis < 0) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    // February 30 ends here and goes to the general parser, which makes it March 1 in a leap year.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    const QDateTime wall(date, time, Qt::UTC);
    if (utc) {
        return wall;
    }
    const int offsetHours = digitsAt(text, 25, 2);
    const int offsetMinutes = digitsAt(text, 28, 2);
    if (offsetHours < 0 || offsetMinutes < 0) {
        return std::nullopt;
    }
    // Local time is UTC plus the offset, so the offset is subtracted: 13:50:30 +03:30 loses 210
    // minutes and becomes 10:20:30 UTC.
    const qint64 sign = text[24] == QLatin1Char('-') ? -1 : 1;
    return wall.addMSecs(-sign * (offsetHours * 60 + offsetMinutes) * 60000LL).toLocalTime();
}

}  // namespace

QString DateTimeTextConverter::toSql(const QDateTime& value) {
    if (value.timeSpec() == Qt::UTC) {
        return wallClockText(value) + QLatin1Char('Z');
    }
    const QDateTime local = value.toLocalTime();
    const int offsetMinutes = local.offsetFromUtc() / 60;
    // The sign is written once, apart from the digits. With -210 minutes, dividing directly would
    // give -3 and -30, while the absolute value gives "-03:30".
    const int absMinutes = std::abs(offsetMinutes);
    return wallClockText(local) + QLatin1Char(' ') +
           (offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) + pad(absMinutes / 60, 2) +
           QLatin1Char(':') + pad(absMinutes % 60, 2);
}

tl::expected<QDateTime, QString> DateTimeTextConverter::fromSql(const QString& text) {
    // Most stored texts are in a form this program wrote itself.
    if (auto written = readWrittenForm(text)) {
        return *written;
    }
    // This test comes before a "Z" is added, because the parser accepts one zone and would refuse
    // an offset followed by "Z".
    if (offsetAtEnd().match(text).hasMatch()) {
        auto parsed = parseIso8601(text);
        if (!parsed) {
            return parsed;
        }
        return parsed->toLocalTime();
    }
    // Without the "Z" the parser would take the text as local time.
    return parseIso8601(text.endsWith(QLatin1Char('Z')) ? text : text + QLatin1Char('Z'));
}

tl::expected<QDateTime, QString> DateTimeTextConverter::parseIso8601(const QString& text) {
    const auto m = iso8601().match(text);
    if (!m.hasMatch()) {
        return tl::make_unexpected(QStringLiteral("Invalid date format: %1").arg(text));
    }
    // A group that took no part in the match counts as 0, so a date without a time means midnight.
    auto number = [&](int group) -> qint64 {
        return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toLongLong();
    };
    const qint64 year = number(1);
    const qint64 month = number(2);
    const qint64 day = number(3);
    qint64 millis = number(4) * 3600000 + number(5) * 60000 + number(6) * 1000;
    // Three digits count, missing ones are 0 and further ones are dropped: ".5" gives 500 ms and
    // ".1239" gives 123 ms.
    const QString fraction = m.captured(7);
    for (int i = 0; i < 3; ++i) {
        millis += (i < fraction.size() ? fraction.at(i).digitValue() : 0) * (i == 0   ? 100
                                                                             : i == 1 ? 10
                                                                                      : 1);
    }
    const bool hasZone = !m.capturedView(8).isEmpty();
    if (!m.capturedView(9).isEmpty()) {
        const qint64 offsetMinutes = number(10) * 60 + number(11);
        // This may make millis negative; addMSecs below then moves into the previous day.
        millis -= (m.capturedView(9) == QLatin1String("-") ? -1 : 1) * offsetMinutes * 60000;
    }
    // Build the wall clock with UTC arithmetic so that fields out of range carry over.
    const QDate firstOfYear(static_cast<int>(year), 1, 1);
    // QDate has no year 0, so that year fails here.
    if (!firstOfYear.isValid()) {
        return tl::make_unexpected(QStringLiteral("Time out of range: %1").arg(text));
    }
    // Starting from January 1 keeps addMonths from shortening the day: month 13 adds 12 months and
    // gives January of the next year, then day 32 adds 31 days and gives February 1.
    const QDate date = firstOfYear.addMonths(static_cast<int>(month - 1)).addDays(day - 1);
    const QDateTime wall = QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(millis);
    if (!wall.isValid()) {
        return tl::make_unexpected(QStringLiteral("Time out of range: %1").arg(text));
    }
    if (hasZone) {
        return wall;
    }
    // The same date and clock reading are relabelled as local time, not converted.
    QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    if (!local.isValid()) {
        return tl::make_unexpected(QStringLiteral("Time out of range: %1").arg(text));
    }
    return local;
}

}  // namespace velqor
