/*
 * Turns single field values into text for log lines, joins them into a record, and compares and
 * hashes date-times. The overload is chosen by the field's type, and the header's templates unwrap
 * optionals and companion slots before calling the ones here. A url has to go through link first,
 * because a plain string is returned unchanged.
 */
#include "core/db/tables/RowText.h"

#include <QHash>
#include <cstdlib>

#include "core/utils/RedactLink.h"

namespace velqor::rowtext {

QString of(const QString& value) {
    return value;
}

QString of(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString of(qint64 value) {
    return QString::number(value);
}

// Prints the date and time as the value holds them, without converting to another zone.
QString of(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    QString text = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                       .arg(d.year(), 4, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                       .arg(d.day(), 2, 10, QLatin1Char('0'))
                       .arg(t.hour(), 2, 10, QLatin1Char('0'))
                       .arg(t.minute(), 2, 10, QLatin1Char('0'))
                       .arg(t.second(), 2, 10, QLatin1Char('0'))
                       .arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (value.timeSpec() == Qt::UTC) {
        text += QLatin1Char('Z');
    }
    return text;
}

QString of(std::chrono::microseconds value) {
    const qint64 us = value.count();
    // Negating in unsigned arithmetic also works for the smallest qint64, whose positive
    // counterpart does not fit in a qint64.
    const quint64 magnitude = us < 0 ? quint64(0) - quint64(us) : quint64(us);
    // 3725000042 microseconds give 1 hour, 2 minutes, 5 seconds and 42 left over, printed as
    // 1:02:05.000042. Hours do not wrap at 24, so two days print as 48:00:00.000000.
    const quint64 hours = magnitude / 3600000000ULL;
    const quint64 minutes = magnitude / 60000000ULL % 60;
    const quint64 seconds = magnitude / 1000000ULL % 60;
    const quint64 micros = magnitude % 1000000ULL;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(us < 0 ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

QString of(ProfileType value) {
    return QStringLiteral("ProfileType.") + profileTypeName(value);
}

QString of(AppProxyMode value) {
    return QStringLiteral("AppProxyMode.") + appProxyModeName(value);
}

std::optional<QString> link(const std::optional<QString>& url) {
    return url ? std::optional<QString>(redactLink(*url)) : std::nullopt;
}

// Keeps three cases apart: an absent slot stays absent, a present empty optional prints as
// Value(null), and a present url is redacted by the overload above.
DbValue<std::optional<QString>> link(const DbValue<std::optional<QString>>& url) {
    return url.present() ? DbValue<std::optional<QString>>(link(url.value()))
                         : DbValue<std::optional<QString>>();
}

QString record(const char* type, const std::vector<Field>& fields) {
    QStringList parts;
    for (const auto& [name, value] : fields) {
        parts << QString::fromLatin1(name) + QStringLiteral(": ") + value;
    }
    return QString::fromLatin1(type) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Local, offset and zone times count as one group; only UTC against the rest matters.
bool sameDateTime(const QDateTime& a, const QDateTime& b) {
    return a == b && (a.timeSpec() == Qt::UTC) == (b.timeSpec() == Qt::UTC);
}

bool sameDateTime(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // Both sides agree on having a value by now, so testing one is enough: two empty ones are
    // equal.
    return !a || sameDateTime(*a, *b);
}

// Uses the instant and the UTC flag, the two things sameDateTime compares, so equal date-times
// hash alike.
size_t hashDateTime(const std::optional<QDateTime>& value, size_t seed) {
    if (!value) {
        return qHashMulti(seed, false);
    }
    return qHashMulti(seed, true, value->toMSecsSinceEpoch(), value->timeSpec() == Qt::UTC);
}

}  // namespace velqor::rowtext
