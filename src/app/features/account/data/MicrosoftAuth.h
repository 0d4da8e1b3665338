#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>

#include "core/async/TimerScheduler.h"
#include "core/logger/InfraLogger.h"
#include "platform/launcher/UrlLauncher.h"

namespace velqor {

// Microsoft sign-in in the system browser: OAuth 2.0 authorisation code with
// PKCE against the identity platform's "common" tenant, back through a
// loopback listener. It gives the code with its verifier and redirect
// address; the account service exchanges them. The redirect address names
// localhost while the listener is bound to 127.0.0.1 only. Keeps nothing
// between attempts.
//
// Failures: MicrosoftAuthException with the text shown to the user; a
// failure to listen, or one thrown by the browser opener, passes on
// unchanged. The listener is closed, dropping its connections, before a
// sign-in returns or fails.
class MicrosoftAuth : private InfraLogger<MicrosoftAuth> {
  public:
    using InfraLogger::logger;

    struct Settings {
        QString clientId;
        // The identity platform's origin.
        QUrl login;

        // From the build settings and their test overrides.
        static Settings fromBuild();
    };

    // What the browser brought back, for the account service's exchange.
    struct Result {
        QString code;
        QString codeVerifier;
        QString redirectUri;
    };

    // `scheduler` times the wait and must outlive the calls.
    MicrosoftAuth(Settings settings, std::shared_ptr<platform::UrlLauncher> launcher,
                  TimerScheduler& scheduler = TimerScheduler::system());

    // False while the client id still contains "REPLACE".
    bool isConfigured() const;

    QCoro::Task<Result> signInGetCode() const;

  private:
    Settings settings_;
    std::shared_ptr<platform::UrlLauncher> launcher_;
    TimerScheduler* scheduler_;
};

}  // namespace velqor
