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
    // VELQOR_ACCOUNT_SERVICE_URL: the account service's base address, an
    // https origin or an http origin on a loopback host (configure refuses
    // anything else); the local stand-in's http://127.0.0.1:17079 by default.
    static QString accountService();
    // VELQOR_SITE_URL: the product web site; its download page is
    // "<site>/download".
    static QString site();
    // VELQOR_STORE_LISTING_URL: the application store whose listing of the
    // product "Rate Us" opens ("<store>/store/apps/details?id=...").
    static QString storeListing();
    // VELQOR_MAP_SERVICE_URL: the map service a location opens in (query key
    // "ll" = "<latitude>,<longitude>").
    static QString mapService();
    // VELQOR_WARP_SITE_URL: the WARP provider's web site, under which its
    // terms of service and privacy policy pages lie.
    static QString warpSite();
    // VELQOR_IP_INFO_PAGE: the public IP-information page the home card opens
    // when the IP-check address is unusable.
    static QString ipInfoPage();
};

}  // namespace velqor
