#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "core/region/GeoIpClient.h"

namespace velqor {

class ProviderContainer;

// The first-run choice of region and interface language, run once per
// installation after the root view's first frame: while "intro_completed" is
// false it runs the choice (RegionAutoSelect) and then sets
// "intro_completed", whether the choice succeeded or not. A failure is only
// logged (warning "first-run region auto-select failed" on "App").
class FirstRunChoice {
  public:
    struct Inputs {
        // The country code of the time zone; RegionDetector::detect() when empty.
        std::function<QString()> detect;
        // The geo-IP client; the network one (base address from the build) when null.
        std::shared_ptr<GeoIpClient> geoIp;
    };

    static QCoro::Task<void> run(ProviderContainer* container, Inputs inputs = {});
};

}  // namespace velqor
