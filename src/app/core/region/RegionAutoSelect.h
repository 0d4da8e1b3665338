#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

#include "core/localization/AppLocale.h"
#include "core/logger/AppLogger.h"
#include "core/model/Region.h"
#include "core/region/GeoIpClient.h"

namespace velqor {

// The first-run choice of region and interface language: from the time zone
// and the system locale, and only when that fails with an error, from the
// geo-IP service. Never throws from the geo-IP branch. Logs on
// "RegionAutoSelect".
class RegionAutoSelect : private AppLogger<RegionAutoSelect> {
  public:
    using AppLogger::logger;

    // Where the choice goes.
    struct Target {
        std::function<QCoro::Task<void>(Region)> setRegion;
        // Resets "direct-dns-address" to its default, which follows the region.
        std::function<QCoro::Task<void>()> resetDirectDnsAddress;
        std::function<QCoro::Task<void>(AppLocale)> changeLocale;
    };

    // `detect` gives the country code of the time zone (RegionDetector::detect).
    RegionAutoSelect(std::function<QString()> detect, Target target,
                     std::shared_ptr<GeoIpClient> geoIp);

    QCoro::Task<void> run();

  private:
    static QCoro::Task<void> fromGeoIp(std::shared_ptr<GeoIpClient> geoIp, Target target);

    std::function<QString()> detect_;
    Target target_;
    std::shared_ptr<GeoIpClient> geoIp_;
};

}  // namespace velqor
