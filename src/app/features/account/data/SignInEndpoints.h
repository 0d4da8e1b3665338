#pragma once

#include <QString>
#include <QUrl>

namespace velqor {

// The origins the browser sign-ins talk to: the build settings of
// BuildAddresses, unless an environment variable of the same name overrides
// one for this process and the processes it starts (tests and local runs
// point them at a loopback fake). An override must be acceptable as for the
// account service (an https origin, or an http origin on a loopback host);
// otherwise it is ignored with a warning.
class SignInEndpoints {
  public:
    static constexpr auto googleAccountsVariable = "VELQOR_GOOGLE_ACCOUNTS_URL";
    static constexpr auto googleTokenVariable = "VELQOR_GOOGLE_TOKEN_URL";
    static constexpr auto microsoftLoginVariable = "VELQOR_MICROSOFT_LOGIN_URL";

    // Google's authorisation endpoint origin (path "/o/oauth2/v2/auth").
    static QUrl googleAccounts();
    // Google's token endpoint origin (path "/token").
    static QUrl googleToken();
    // The Microsoft identity platform's origin.
    static QUrl microsoftLogin();

    // The override in `variable` when set and acceptable, else `buildValue`.
    static QUrl choose(const char* variable, const QString& buildValue);
};

}  // namespace velqor
