/*
 * Picks the origin for each sign-in endpoint by one rule: an acceptable environment value wins,
 * otherwise the build value is used. The environment is read on every call, and nothing is cached
 * here.
 */
#include "features/account/data/SignInEndpoints.h"

#include "core/app_info/BuildAddresses.h"
#include "core/logger/Logger.h"
#include "features/account/data/AccountServiceAddress.h"

namespace velqor {

QUrl SignInEndpoints::googleAccounts() {
    return choose(googleAccountsVariable, BuildAddresses::googleAccounts());
}

QUrl SignInEndpoints::googleToken() {
    return choose(googleTokenVariable, BuildAddresses::googleToken());
}

QUrl SignInEndpoints::microsoftLogin() {
    return choose(microsoftLoginVariable, BuildAddresses::microsoftLogin());
}

QUrl SignInEndpoints::choose(const char* variable, const QString& buildValue) {
    const QString value = qEnvironmentVariable(variable);
    // A variable that is set but empty counts as not set and gives no warning.
    if (!value.isEmpty()) {
        const QUrl override(value, QUrl::StrictMode);
        if (AccountServiceAddress::isAcceptable(override)) {
            return override;
        }
        // The warning names the variable but leaves out its value.
        Logger::named(QStringLiteral("SignInEndpoints"))
            .warning(QStringLiteral("ignoring [%1]: not an https origin or an http origin on a "
                                    "loopback host")
                         .arg(QLatin1String(variable)));
    }
    return QUrl(buildValue, QUrl::StrictMode);
}

}  // namespace velqor
