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

    // VELQOR_GOOGLE_ACCOUNTS_URL, VELQOR_GOOGLE_TOKEN_URL,
    // VELQOR_MICROSOFT_LOGIN_URL: the origins of Google's authorisation and
    // token endpoints and of the Microsoft identity platform (the providers'
    // published https hosts by default). See SignInEndpoints for the
    // overrides tests use.
    static QString googleAccounts();
    static QString googleToken();
    static QString microsoftLogin();
    // GOOGLE_DESKTOP_CLIENT_ID, GOOGLE_DESKTOP_CLIENT_SECRET,
    // MICROSOFT_CLIENT_ID: the sign-in clients; the defaults contain
    // "REPLACE" (not set up). The secret never goes to a log.
    static QString googleDesktopClientId();
    static QString googleDesktopClientSecret();
    static QString microsoftClientId();
    // VELQOR_RELEASE_API_URL: the REST API of the code-hosting service that
    // lists the product's releases ("/repos/<owner>/<name>/releases").
    static QString releaseApi();
    // VELQOR_RELEASE_REPOSITORY_OWNER and _NAME: the product's source
    // repository; empty by default, and then no release check or update
    // prompt sends a request.
    static QString releaseRepositoryOwner();
    static QString releaseRepositoryName();
    // VELQOR_RELEASE_RAW_URL: the service's raw-file address; the appcast is
    // "<raw>/<owner>/<name>/main/appcast.xml".
    static QString releaseRawFiles();
};

}  // namespace velqor
