/*
 * Runs one browser sign-in from start to finish as a coroutine. The public call checks the client
 * id and passes copies of its members to a free function, which draws the random texts, binds the
 * loopback listener, sends the browser to the authorisation address and waits. The listener has to
 * be bound first because its port is part of that address. A successful callback becomes the code,
 * verifier and redirect address; a timeout or a failed callback leaves as an exception with a text
 * for the user.
 */
#include "features/account/data/MicrosoftAuth.h"

#include "core/app_info/BuildAddresses.h"
#include "features/account/data/LoopbackRedirectListener.h"
#include "features/account/data/MicrosoftAuthException.h"
#include "features/account/data/RedirectSignIn.h"
#include "features/account/data/SignInEndpoints.h"

namespace velqor {

namespace {

QCoro::Task<MicrosoftAuth::Result> runMicrosoftSignIn(
    MicrosoftAuth::Settings settings, std::shared_ptr<platform::UrlLauncher> launcher,
    TimerScheduler* scheduler) {
    // The verifier stays out of the browser's address, which carries only its hash. A code picked
    // up on the way back cannot be exchanged without it.
    const QString verifier = RedirectSignIn::randomUrlSafe(RedirectSignIn::verifierLength);
    const QString challenge = RedirectSignIn::codeChallenge(verifier);
    const QString state = RedirectSignIn::randomUrlSafe(RedirectSignIn::stateLength);

    // Closed, with every open connection dropped, whichever way this ends.
    LoopbackRedirectListener listener(*scheduler);
    listener.bind();
    // The same text goes into the address and into the result, since OAuth wants the exchange to
    // repeat the redirect address exactly.
    const QString redirectUri = QStringLiteral("http://localhost:%1").arg(listener.port());
    const QUrl address = RedirectSignIn::address(
        settings.login, QStringLiteral("/common/oauth2/v2.0/authorize"),
        {
            {QStringLiteral("client_id"), settings.clientId},
            {QStringLiteral("redirect_uri"), redirectUri},
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("scope"), QStringLiteral("openid email profile")},
            {QStringLiteral("code_challenge"), challenge},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
            {QStringLiteral("state"), state},
            {QStringLiteral("response_mode"), QStringLiteral("query")},
            {QStringLiteral("prompt"), QStringLiteral("select_account")},
        });
    if (!launcher->launch(address)) {
        throw MicrosoftAuthException(QStringLiteral("Could not open the browser for sign-in."));
    }
    MicrosoftAuth::logger().info(QStringLiteral("waiting for Microsoft sign-in in the browser"));
    const auto callback = co_await RedirectSignIn::awaitCallback(listener, state, *scheduler);
    // When a callback ended the wait, its page was already handed to the system, so closing here
    // does not cut the page off.
    listener.close();
    if (!callback) {
        throw MicrosoftAuthException(QStringLiteral("Sign-in timed out. Please try again."));
    }
    // If only callbacks with a wrong state arrived before the limit, the callback holds no
    // parameters and the text ends in "invalid response".
    if (!callback->success) {
        auto reason = callback->parameter(QStringLiteral("error_description"));
        if (!reason) {
            reason = callback->parameter(QStringLiteral("error"));
        }
        throw MicrosoftAuthException(QStringLiteral("Microsoft sign-in failed: %1.")
                                         .arg(reason ? RedirectSignIn::outsideText(*reason)
                                                     : QStringLiteral("invalid response")));
    }
    // Success implies exactly one non-empty "code", so the dereference always finds a value.
    co_return MicrosoftAuth::Result{*callback->parameter(QStringLiteral("code")), verifier,
                                    redirectUri};
}

}  // namespace

// An environment override is read here, once; a later change does not reach settings already
// built.
MicrosoftAuth::Settings MicrosoftAuth::Settings::fromBuild() {
    return Settings{BuildAddresses::microsoftClientId(), SignInEndpoints::microsoftLogin()};
}

MicrosoftAuth::MicrosoftAuth(Settings settings, std::shared_ptr<platform::UrlLauncher> launcher,
                             TimerScheduler& scheduler)
    : settings_(std::move(settings)), launcher_(std::move(launcher)), scheduler_(&scheduler) {}

bool MicrosoftAuth::isConfigured() const {
    return !settings_.clientId.contains(QStringLiteral("REPLACE"));
}

QCoro::Task<MicrosoftAuth::Result> MicrosoftAuth::signInGetCode() const {
    if (!isConfigured()) {
        throw MicrosoftAuthException(
            QStringLiteral("Microsoft sign-in isn't set up yet. Register an app in Microsoft "
                           "Entra ID and set MICROSOFT_CLIENT_ID."));
    }
    // The settings and the launcher are copied into the coroutine's own parameters, so the sign-in
    // does not read this object's members while it waits.
    co_return co_await runMicrosoftSignIn(settings_, launcher_, scheduler_);
}

}  // namespace velqor
