#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/TimerScheduler.h"
#include "core/logger/InfraLogger.h"
#include "features/account/data/AccountTokenStore.h"
#include "features/account/data/WorkerApiException.h"
#include "features/account/model/AppNotice.h"
#include "features/account/model/SessionState.h"
#include "features/account/model/SignInResult.h"

namespace velqor {

// The only client of the account service, an HTTPS JSON service with a
// bearer token. It has its own network access manager: never through the
// local proxy, redirects never followed (a 3xx is a failure, so the token
// never reaches another origin), no cookies kept.
//
// Around every call:
// - the stored token, when there is one, goes out as "Authorization:
//   Bearer <token>";
// - a 2xx answer with one non-empty "X-Refresh-Token" replaces the token
//   the request carried, when a non-empty e-mail is stored and no sign-out
//   or other token came in between, before the caller resumes;
// - a 401 to a request that carried a token, on a path that is not a
//   sign-in route, clears the store and calls the session-expired callback,
//   unless the stored token has changed since the request went out.
//
// Failures are thrown: WorkerApiException for a status outside 200 to 299
// (with the status), a time-out, a connection failure or an answer that is
// not a JSON object (without one); AccountResponseFormatException for a
// success that lacks what the call reads, or an answer beyond the size or
// nesting limits. Callers that start a call without awaiting it catch both.
// No log line or error text carries a token, a code or a body.
class WorkerApi : private InfraLogger<WorkerApi> {
  public:
    using InfraLogger::logger;

    // How long and how much one exchange may take.
    struct Limits {
        // To connect and send the request.
        std::chrono::milliseconds connect{10000};
        // Between two pieces of the answer.
        std::chrono::milliseconds receive{15000};
        // The whole exchange, so that a trickling answer ends too.
        std::chrono::milliseconds total{60000};
        qint64 maxBodyBytes = 1024 * 1024;
    };

    // `baseAddress`: the service's origin (AccountServiceAddress::current()
    // in the application, a test server's address in tests). `scheduler`
    // runs the time limits and must outlive the calls.
    WorkerApi(std::shared_ptr<AccountTokenStore> tokenStore, QUrl baseAddress, Limits limits,
              TimerScheduler& scheduler = TimerScheduler::system());
    WorkerApi(std::shared_ptr<AccountTokenStore> tokenStore, QUrl baseAddress);
    ~WorkerApi();
    WorkerApi(const WorkerApi&) = delete;
    WorkerApi& operator=(const WorkerApi&) = delete;

    const QUrl& baseAddress() const;
    const std::shared_ptr<AccountTokenStore>& tokenStore() const;

    // The onSessionExpired callback, run after a rejected token was cleared
    // (sign-in installs it); a failure inside it is ignored. Empty: none.
    void setOnSessionExpired(std::function<void()> callback);

    // POST "/auth/social" {"provider", "token"}.
    QCoro::Task<SignInResult> authSocial(QString provider, QString token);
    // POST "/auth/microsoft/exchange" {"code", "code_verifier", "redirect_uri"}.
    QCoro::Task<SignInResult> authMicrosoftExchange(QString code, QString codeVerifier,
                                                    QString redirectUri);
    // POST "/auth/email/request" {"email"}.
    QCoro::Task<void> requestEmailOtp(QString email);
    // POST "/auth/email/verify" {"email", "code"}.
    QCoro::Task<SignInResult> verifyEmailOtp(QString email, QString code);
    // POST "/auth/redeem" {"code"}.
    QCoro::Task<SignInResult> authRedeem(QString code);
    // POST "/session/start" without a body.
    QCoro::Task<SessionState> startSession();
    // GET "/notice": its "notice"; none for no body, or a "notice" absent or
    // null.
    QCoro::Task<std::optional<AppNotice>> getNotice();

    // Whether `path` is a sign-in call's, on which a 401 signs nobody out.
    static bool isSignInRoute(const QString& path);
    // The exception of a failed exchange: `status` (none without an HTTP
    // answer); the message from the answer body's "error", else its
    // "message" (other than text: numbers and booleans as their text,
    // objects and lists as compact JSON), else `fallback`.
    static WorkerApiException wrap(std::optional<int> status, const QByteArray& body,
                                   const QString& fallback);

    // What a call shares with the client (defined in the source file).
    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace velqor
