#pragma once

#include <QString>

namespace velqor {

// What the build system knows about this build (from CMake: the project's
// name and version, the cache variables VELQOR_BUILD_NUMBER and
// VELQOR_RELEASE). No timestamps: the same sources give the same values.
class BuildInfo {
  public:
    static QString appName();
    static QString version();
    static QString buildNumber();
    // The build-time release setting; empty by default.
    static QString releaseSetting();
    // The geo-IP service's base address (cache variable VELQOR_GEOIP_URL);
    // empty by default.
    static QString geoIpServiceUrl();
};

}  // namespace velqor
