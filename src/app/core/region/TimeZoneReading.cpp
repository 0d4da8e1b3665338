/*
 * Reads the process's UTC offset from the C library and looks up a zone name to go with it,
 * falling back to the C library's abbreviation when no name is found.
 */
#include "core/region/TimeZoneReading.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <ctime>

namespace velqor {

namespace {
// The IANA name the process's zone comes from: TZ when it names one, else the
// target of /etc/localtime, else /etc/timezone.
QString ianaName() {
    QString tz = qEnvironmentVariable("TZ");
    if (tz.startsWith(QLatin1Char(':'))) {
        tz.remove(0, 1);
    }
    if (!tz.isEmpty()) {
        // A TZ value that is no known identifier gives an empty name; the system files below may
        // describe a different zone from the one in use.
        return QTimeZone::isTimeZoneIdAvailable(tz.toUtf8()) ? tz : QString();
    }
    const QString target = QFileInfo(QStringLiteral("/etc/localtime")).symLinkTarget();
    const auto marker = target.indexOf(QLatin1String("zoneinfo/"));
    if (marker >= 0) {
        // 9 is the length of "zoneinfo/", leaving "Asia/Tehran".
        return target.mid(marker + 9);
    }
    QFile file(QStringLiteral("/etc/timezone"));
    if (file.open(QIODevice::ReadOnly)) {
        return QString::fromUtf8(file.readLine()).trimmed();
    }
    return {};
}
}  // namespace

TimeZoneReading TimeZoneReading::current() {
    // `localtime_r` need not reread TZ itself.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TimeZoneReading reading;
    // `tm_gmtoff` is in seconds: 12600 / 60 = 210.
    reading.offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    reading.name = ianaName();
    if (reading.name.isEmpty() && local.tm_zone != nullptr) {
        reading.name = QString::fromLocal8Bit(local.tm_zone);
    }
    return reading;
}

}  // namespace velqor
