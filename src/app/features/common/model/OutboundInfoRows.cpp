/*
 * Turns an outbound's info message into the label and value rows of a details view. rows() formats
 * the candidates in a fixed order and then drops those whose text hides() treats as unset. The
 * filter sees only finished text, so the formatters and hides() have to agree: a change in how
 * zero is written changes which rows appear.
 */
#include "features/common/model/OutboundInfoRows.h"

#include <QDateTime>
#include <QLocale>
#include <QUrlQuery>
#include <array>
#include <charconv>
#include <cmath>

#include "tvcore.pb.h"

namespace velqor {

namespace {

QString yesNo(bool value) {
    return value ? QStringLiteral("✅") : QStringLiteral("❌");
}

}  // namespace

QList<OutboundInfoRow> OutboundInfoRows::rows(const tvcore::OutboundInfo& outbound,
                                              const QString& mapService) {
    const auto& ip = outbound.ipinfo();
    const auto text = [](const std::string& value) { return QString::fromStdString(value); };
    const QString location =
        formatCoordinate(ip.latitude()) + QStringLiteral(", ") + formatCoordinate(ip.longitude());
    // Values that carry a unit, a mark or a date stay visible when unset: a delay of 0 reads "0
    // ms", no traffic reads "0 B", and a test time of 0 shows the epoch.
    const QList<OutboundInfoRow> all{
        {QStringLiteral("dialogs.proxyInfo.fullTag"), text(outbound.tag()), {}},
        {QStringLiteral("dialogs.proxyInfo.type"), text(outbound.type()), {}},
        {QStringLiteral("dialogs.proxyInfo.testTime"),
         formatTestTime(outbound.urltesttime().seconds()),
         {}},
        {QStringLiteral("dialogs.proxyInfo.testDelay"),
         QString::number(outbound.urltestdelay()) + QStringLiteral(" ms"),
         {}},
        {QStringLiteral("dialogs.proxyInfo.ip"), text(ip.ip()), {}},
        {QStringLiteral("dialogs.proxyInfo.countryCode"), text(ip.country_code()), {}},
        {QStringLiteral("dialogs.proxyInfo.region"), text(ip.region()), {}},
        {QStringLiteral("dialogs.proxyInfo.city"), text(ip.city()), {}},
        {QStringLiteral("dialogs.proxyInfo.asn"), QString::number(ip.asn()), {}},
        {QStringLiteral("dialogs.proxyInfo.organization"), text(ip.org()), {}},
        {QStringLiteral("dialogs.proxyInfo.location"), location,
         mapUrl(mapService, ip.latitude(), ip.longitude())},
        {QStringLiteral("dialogs.proxyInfo.postalCode"), text(ip.postal_code()), {}},
        {QStringLiteral("dialogs.proxyInfo.upload"), formatBytes(outbound.upload()), {}},
        {QStringLiteral("dialogs.proxyInfo.download"), formatBytes(outbound.download()), {}},
        {QStringLiteral("dialogs.proxyInfo.isSelected"), yesNo(outbound.isselected()), {}},
        {QStringLiteral("dialogs.proxyInfo.isGroup"), yesNo(outbound.isgroup()), {}},
        {QStringLiteral("dialogs.proxyInfo.isSecure"), yesNo(outbound.issecure()), {}},
        {QStringLiteral("dialogs.proxyInfo.port"), QString::number(outbound.port()), {}},
        {QStringLiteral("dialogs.proxyInfo.host"), text(outbound.host()), {}},
    };
    QList<OutboundInfoRow> shown;
    for (const auto& row : all) {
        if (!hides(row.value)) {
            shown << row;
        }
    }
    return shown;
}

// Numeric fields that are not set read as 0, so a port of 0 arrives here as "0" and a missing
// location as "0.0, 0.0". A real position at exactly 0, 0 is hidden too, while "0.0, 9.5" is
// shown.
bool OutboundInfoRows::hides(const QString& value) {
    return value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("0.0, 0.0");
}

// Picks the largest unit the count reaches, then rounds to that unit's number of decimals. 1536
// bytes reach KB, which has none, so 1.5 becomes "2 KB".
QString OutboundInfoRows::formatBytes(qint64 bytes) {
    if (bytes < 1) {
        return QStringLiteral("0 B");
    }
    static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
    static constexpr std::array<int, 5> kDecimals = {0, 0, 1, 3, 3};
    // Exact integer arithmetic: the value in the unit is bytes / 1024^unit.
    int unit = 0;
    // 128 bits leave room for bytes * scale * 2 below, which a 64-bit integer cannot hold for
    // large counts.
    __int128 divisor = 1;
    // Stops at TB, so 1024^5 bytes read "1024.000 TB". The unit is fixed before rounding: 1048575
    // bytes are one short of a megabyte and read "1024 KB".
    while (unit + 1 < static_cast<int>(kUnits.size()) && bytes >= divisor * 1024) {
        divisor *= 1024;
        ++unit;
    }
    const int decimals = kDecimals[unit];
    __int128 scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    // round(bytes * scale / divisor), a tie away from zero (bytes > 0 here).
    const __int128 scaled = (static_cast<__int128>(bytes) * scale * 2 + divisor) / (divisor * 2);
    QString text = QString::number(static_cast<qint64>(scaled / scale));
    if (decimals > 0) {
        // The remainder needs its leading zeros: a scaled value of 1005 in GB leaves 5, which must
        // be written "005" to read 1.005 and not 1.5.
        text += QLatin1Char('.') + QString::number(static_cast<qint64>(scaled % scale))
                                       .rightJustified(decimals, QLatin1Char('0'));
    }
    return text + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

// Without a precision, to_chars writes the shortest digits that read back as the same double,
// independent of the locale, and the fixed format rules out an exponent. 52.52 stays "52.52", and
// 0 ends as the "0.0" that hides() compares with.
QString OutboundInfoRows::formatCoordinate(double value) {
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed);
    // A very large value such as 1e100 does not fit the buffer in fixed form and falls back to
    // Qt's shortest form, which may use an exponent.
    if (written.ec != std::errc()) {
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    QString text = QString::fromLatin1(buffer.data(), written.ptr - buffer.data());
    // Whole numbers come without a point, so 52 becomes "52.0"; infinities and NaN have none
    // either and must not get the tail.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString OutboundInfoRows::formatTestTime(qint64 secondsSinceEpoch) {
    // The zone is the machine's own, so the same second reads differently in another time zone.
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QUrl OutboundInfoRows::mapUrl(const QString& mapService, double latitude, double longitude) {
    QUrl url(mapService);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ll"),
                       formatCoordinate(latitude) + QLatin1Char(',') + formatCoordinate(longitude));
    // Replaces the whole query, so one already present in mapService is lost. Latitude 52.52 and
    // longitude 13.4 give ll=52.52,13.4.
    url.setQuery(query);
    return url;
}

}  // namespace velqor
