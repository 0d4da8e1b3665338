#pragma once

#include <QString>

namespace velqor {

// The service addresses fixed at build time (CMake cache variables, written
// into one generated source). Empty means the service is not used. Tests
// pass their own addresses to the classes that take them.
class BuildAddresses {
  public:
    // VELQOR_ERROR_REPORTING_ADDRESS: where error reports go,
    // "https://<public key>@<ingest host>/<project number>"; empty: reporting
    // sends nothing.
    static QString errorReporting();
    // VELQOR_IP_INFO_PAGE: the public IP-information page the home card opens
    // when the IP-check address is unusable.
    static QString ipInfoPage();
};

}  // namespace velqor
