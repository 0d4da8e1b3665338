#include "core/db/converters/DateTimeTextConverter.h"

#include <QRegularExpression>
#include <cstdlib>

namespace velqor {

namespace {

QString pad(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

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

const QRegularExpression& offsetAtEnd() {
    static const QRegularExpression re(QStringLiteral(R"( ?[-+]\d{2}(?::?\d{2})?$)"));
    return re;
}

const QRegularExpression& iso8601() {
    static const QRegularExpression re(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"                        // date
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"  // time
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));            // zone
    return re;
}

}  // namespace

QString DateTimeTextConverter::toSql(const QDateTime& value) {
    if (value.timeSpec() == Qt::UTC) {
        return wallClockText(value) + QLatin1Char('Z');
    }
    const QDateTime local = value.toLocalTime();
    const int offsetMinutes = local.offsetFromUtc() / 60;
    const int absMinutes = std::abs(offsetMinutes);
    return wallClockText(local) + QLatin1Char(' ') +
           (offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) + pad(absMinutes / 60, 2) +
           QLatin1Char(':') + pad(absMinutes % 60, 2);
}

tl::expected<QDateTime, QString> DateTimeTextConverter::fromSql(const QString& text) {
    if (offsetAtEnd().match(text).hasMatch()) {
        auto parsed = parseIso8601(text);
        if (!parsed) {
            return parsed;
        }
        return parsed->toLocalTime();
    }
    return parseIso8601(text.endsWith(QLatin1Char('Z')) ? text : text + QLatin1Char('Z'));
}

tl::expected<QDateTime, QString> DateTimeTextConverter::parseIso8601(const QString& text) {
    const auto m = iso8601().match(text);
    if (!m.hasMatch()) {
        return tl::make_unexpected(QStringLiteral("Invalid date format: %1").arg(text));
    }
    auto number = [&](int group) -> qint64 {
        return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toLongLong();
    };
    const qint64 year = number(1);
    const qint64 month = number(2);
    const qint64 day = number(3);
    qint64 millis = number(4) * 3600000 + number(5) * 60000 + number(6) * 1000;
    const QString fraction = m.captured(7);
    for (int i = 0; i < 3; ++i) {
        millis += (i < fraction.size() ? fraction.at(i).digitValue() : 0) * (i == 0   ? 100
                                                                             : i == 1 ? 10
                                                                                      : 1);
    }
    const bool hasZone = !m.capturedView(8).isEmpty();
    if (!m.capturedView(9).isEmpty()) {
        const qint64 offsetMinutes = number(10) * 60 + number(11);
        millis -= (m.capturedView(9) == QLatin1String("-") ? -1 : 1) * offsetMinutes * 60000;
    }
    // Build the wall clock with UTC arithmetic so that fields out of range carry over.
    const QDate firstOfYear(static_cast<int>(year), 1, 1);
    if (!firstOfYear.isValid()) {
        return tl::make_unexpected(QStringLiteral("Time out of range: %1").arg(text));
    }
    const QDate date = firstOfYear.addMonths(static_cast<int>(month - 1)).addDays(day - 1);
    const QDateTime wall = QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(millis);
    if (!wall.isValid()) {
        return tl::make_unexpected(QStringLiteral("Time out of range: %1").arg(text));
    }
    if (hasZone) {
        return wall;
    }
    QDateTime local(wall.date(), wall.time(), Qt::LocalTime);
    if (!local.isValid()) {
        return tl::make_unexpected(QStringLiteral("Time out of range: %1").arg(text));
    }
    return local;
}

}  // namespace velqor
