#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

#include "core/async/TimerScheduler.h"
#include "core/http_client/HttpResponse.h"
#include "core/logger/InfraLogger.h"
#include "platform/launcher/UrlLauncher.h"

namespace velqor {

// Google sign-in in the system browser: OAuth 2.0 authorisation code with
// PKCE, back through a loopback listener on 127.0.0.1, then the code
// exchanged at Google's token endpoint for a Google ID token. Keeps nothing
// between attempts.
//
// Failures: DesktopAuthException with the text shown to the user; a failure
// to listen, or one thrown by the browser opener, passes on unchanged, and
// so does an exchange answer that is not a JSON object or an "id_token" that
// is not text. The listener is closed, dropping its connections, before a
// sign-in returns or fails. No log line carries the secret, the code, the
// verifier, the token or the redirect's query.
class DesktopGoogleAuth : private InfraLogger<DesktopGoogleAuth> {
  public:
    using InfraLogger::logger;

    struct Settings {
        QString clientId;
        QString clientSecret;
        // Origins; the paths are Google's.
        QUrl accounts;
        QUrl token;

        // From the build settings and their test overrides.
        static Settings fromBuild();
    };

    // The code exchange's own limits: it must not hold the sign-in page.
    struct Limits {
        std::chrono::milliseconds connect{15000};
        std::chrono::milliseconds receive{15000};
        // The whole exchange, so that a trickling answer ends too.
        std::chrono::milliseconds total{30000};
        qint64 maxBodyBytes = 256 * 1024;
    };

    // `scheduler` times the wait and the exchange and must outlive the calls.
    DesktopGoogleAuth(Settings settings, std::shared_ptr<platform::UrlLauncher> launcher,
                      TimerScheduler& scheduler = TimerScheduler::system());
    DesktopGoogleAuth(Settings settings, std::shared_ptr<platform::UrlLauncher> launcher,
                      TimerScheduler& scheduler, Limits limits);

    // False while the client id still contains "REPLACE".
    bool isConfigured() const;

    // Opens Google's sign-in page and gives the ID token once the browser
    // came back with a code and Google exchanged it.
    QCoro::Task<QString> signInGetIdToken() const;

    // The ID token of Google's answer to the code exchange. Throws a
    // DesktopAuthException for a status outside 200 to 299 or no token,
    // std::runtime_error for an answer that is not a JSON object or a token
    // that is not text.
    static QString idTokenOf(const HttpResponse& response);

  private:
    Settings settings_;
    std::shared_ptr<platform::UrlLauncher> launcher_;
    TimerScheduler* scheduler_;
    Limits limits_;
};

}  // namespace velqor
