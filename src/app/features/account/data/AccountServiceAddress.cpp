/*
 * Settles the service's base address by handing the environment and build values to choose, which
 * takes the first only if isAcceptable agrees.
 */
#include "features/account/data/AccountServiceAddress.h"

#include <QHostAddress>

#include "core/app_info/BuildAddresses.h"
#include "core/logger/Logger.h"

namespace velqor {

QUrl AccountServiceAddress::current() {
    return choose(qEnvironmentVariable(variable), BuildAddresses::accountService());
}

QUrl AccountServiceAddress::choose(const QString& environmentValue, const QString& buildValue) {
    if (!environmentValue.isEmpty()) {
        // StrictMode leaves a malformed value invalid instead of repairing it, so isAcceptable can
        // refuse it.
        const QUrl override(environmentValue, QUrl::StrictMode);
        if (isAcceptable(override)) {
            return override;
        }
        // Names the variable but not its value, which might contain a password.
        Logger::named(QStringLiteral("AccountServiceAddress"))
            .warning(QStringLiteral("ignoring [%1]: not an https origin or an http origin on a "
                                    "loopback host")
                         .arg(QLatin1String(variable)));
    }
    return QUrl(buildValue, QUrl::StrictMode);
}

bool AccountServiceAddress::isAcceptable(const QUrl& address) {
    // A lone "/" as path still counts as an origin; "/v1" does not.
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty() ||
        address.hasQuery() || address.hasFragment() ||
        !(address.path().isEmpty() || address.path() == QStringLiteral("/"))) {
        return false;
    }
    const QString scheme = address.scheme();
    if (scheme == QStringLiteral("https")) {
        return true;
    }
    if (scheme != QStringLiteral("http")) {
        return false;
    }
    const QString host = address.host();
    // QHostAddress resolves no names: any other host name gives a null address, which is not
    // loopback.
    return host == QStringLiteral("localhost") || QHostAddress(host).isLoopback();
}

}  // namespace velqor
