/*
 * Runs one browser sign-in as a coroutine and turns its failures into texts for the user.
 * signInGetCode passes its settings to runAppleSignIn, which binds a listener, opens the start
 * page with the listener's address and a random state, and suspends until a callback or the
 * timeout. A successful callback yields its code; any other goes through errorFor, which picks the
 * message. The bind has to come before the address is built, because the redirect parameter
 * carries the bound port.
 */
#include "features/account/data/AppleAuth.h"

#include "features/account/data/LoopbackRedirectListener.h"
#include "features/account/data/RedirectSignIn.h"

namespace velqor {

namespace {

// Takes its arguments by value, so that they live in the coroutine frame while it is suspended and
// do not depend on the AppleAuth that started it.
QCoro::Task<QString> runAppleSignIn(QUrl serviceBase,
                                    std::shared_ptr<platform::UrlLauncher> launcher,
                                    TimerScheduler* scheduler) {
    const QString state = RedirectSignIn::randomUrlSafe(RedirectSignIn::stateLength);

    // Closed, with every open connection dropped, whichever way this ends.
    LoopbackRedirectListener listener(*scheduler);
    listener.bind();
    const QString redirect = QStringLiteral("http://127.0.0.1:%1").arg(listener.port());
    const QUrl address = RedirectSignIn::address(serviceBase, QStringLiteral("/auth/apple/start"),
                                                 {
                                                     {QStringLiteral("redirect"), redirect},
                                                     {QStringLiteral("state"), state},
                                                 });
    if (!launcher->launch(address)) {
        throw AppleAuthException(QStringLiteral("Could not open the browser for sign-in."));
    }
    AppleAuth::logger().info(QStringLiteral("waiting for Apple sign-in in the browser"));
    const auto callback = co_await RedirectSignIn::awaitCallback(listener, state, *scheduler);
    listener.close();
    if (!callback) {
        throw AppleAuthException(QStringLiteral("Sign-in timed out. Please try again."));
    }
    if (!callback->success) {
        // An "error" that has() reports but parameter() gives no value for becomes an empty
        // string, so that errorFor treats it as present and does not fall back to "invalid
        // response", which stands for an absent one.
        std::optional<QString> error = callback->parameter(QStringLiteral("error"));
        if (!error && callback->has(QStringLiteral("error"))) {
            error = QString();
        }
        throw AppleAuth::errorFor(error, callback->stateMatched);
    }
    // Reached only with `success` set; the dereference relies on such a callback carrying a code.
    co_return *callback->parameter(QStringLiteral("code"));
}

}  // namespace

AppleAuth::AppleAuth(QUrl serviceBase, std::shared_ptr<platform::UrlLauncher> launcher,
                     TimerScheduler& scheduler)
    : serviceBase_(std::move(serviceBase)),
      launcher_(std::move(launcher)),
      scheduler_(&scheduler) {}

QCoro::Task<QString> AppleAuth::signInGetCode() const {
    co_return co_await runAppleSignIn(serviceBase_, launcher_, scheduler_);
}

AppleAuthException AppleAuth::errorFor(const std::optional<QString>& error, bool stateMatched) {
    if (!stateMatched) {
        return AppleAuthException(
            QStringLiteral("Apple sign-in came back out of order. Please try again."));
    }
    // Absent and empty compare alike against the codes below; `error` itself is still needed by
    // the last return, which tells them apart.
    const QString code = error.value_or(QString());
    if (code == QLatin1String("user_cancelled_authorize")) {
        return AppleAuthException(QStringLiteral("Sign-in was cancelled."), true);
    }
    if (code == QLatin1String("email_unavailable")) {
        return AppleAuthException(QStringLiteral(
            "Apple didn't share an email address, so we can't create your account. On your "
            "Apple device open Settings \u2192 your name \u2192 Sign in with Apple \u2192 Velqor, "
            "choose \"Stop using Apple ID\", then sign in again and allow the email."));
    }
    if (code == QLatin1String("disposable")) {
        return AppleAuthException(
            QStringLiteral("Temporary/disposable email addresses are not accepted. Please use a "
                           "permanent address."));
    }
    if (code == QLatin1String("blocked-domain") || code == QLatin1String("blocked-infra")) {
        return AppleAuthException(
            QStringLiteral("We can't accept accounts on that email domain. Please sign in with "
                           "a different address."));
    }
    if (code == QLatin1String("server_error")) {
        return AppleAuthException(QStringLiteral("Sign-in failed. Please try again."));
    }
    if (code == QLatin1String("verification_failed")) {
        return AppleAuthException(
            QStringLiteral("We couldn't verify your Apple sign-in. Please try again."));
    }
    if (code == QLatin1String("invalid_request")) {
        return AppleAuthException(QStringLiteral("Apple sign-in failed. Please try again."));
    }
    return AppleAuthException(
        QStringLiteral("Apple sign-in failed: %1.")
            .arg(error ? RedirectSignIn::outsideText(*error) : QStringLiteral("invalid response")));
}

}  // namespace velqor
