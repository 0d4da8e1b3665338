#pragma once

#include <QString>
#include <QUrl>

namespace velqor {

// The account service's base address: the build setting
// VELQOR_ACCOUNT_SERVICE_URL, unless the environment variable of the same
// name overrides it for this process and the processes it starts (tests and
// local runs point the app at a service on a port of their own). Either must
// be an https origin, or an http origin on a loopback host, with no path,
// query or user information: the bearer token goes nowhere else.
class AccountServiceAddress {
  public:
    static constexpr auto variable = "VELQOR_ACCOUNT_SERVICE_URL";

    // The address for this process. An unacceptable override is ignored with
    // a warning.
    static QUrl current();
    // The override `environmentValue` (empty: none) when acceptable, else
    // `buildValue`.
    static QUrl choose(const QString& environmentValue, const QString& buildValue);
    static bool isAcceptable(const QUrl& address);
};

}  // namespace velqor
