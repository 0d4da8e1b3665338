#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "features/common/model/OutboundInfoRow.h"

namespace tvcore {
class OutboundInfo;
}

namespace velqor {

// What the outbound details show: the rows in their fixed order, without
// those whose value is empty, "0" or "0.0, 0.0", and the texts of the values.
class OutboundInfoRows {
  public:
    // The rows of `outbound`; the location opens `mapService` with the query
    // key "ll" set to "<latitude>,<longitude>".
    static QList<OutboundInfoRow> rows(const tvcore::OutboundInfo& outbound,
                                       const QString& mapService);

    // Whether a row with this value is left out.
    static bool hides(const QString& value);

    // A byte count in B, KB, MB, GB or TB (steps of 1024, at most TB) with
    // 0, 0, 1, 3 and 3 decimals: "1023 B", "2 KB", "1.5 MB", "1.500 GB".
    // A tie rounds half away from zero (2560 bytes: "3 KB"); below 1: "0 B".
    static QString formatBytes(qint64 bytes);

    // The shortest decimal text that reads back as the same number; whole
    // numbers keep ".0" ("51.5", "-0.1275", "0.0", "10.0").
    static QString formatCoordinate(double value);

    // Seconds since the epoch as local time "yyyy-MM-dd HH:mm:ss".
    static QString formatTestTime(qint64 secondsSinceEpoch);

    // The map service's address at the coordinates.
    static QUrl mapUrl(const QString& mapService, double latitude, double longitude);
};

}  // namespace velqor
