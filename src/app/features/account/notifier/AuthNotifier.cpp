/*
 * Moves the account between signed in and signed out. Each sign-in obtains a credential, has the
 * account service exchange it for a SignInResult and ends in completeSignIn(), which stores the
 * token before it publishes the state. signOut() and an expiry both go through disconnectFirst(),
 * so the state says signed in until the connection has been aborted. Coroutines that use the
 * notifier after a wait hold a QPointer and test it first, because the notifier can be destroyed
 * while they are suspended.
 */
#include "features/account/notifier/AuthNotifier.h"

#include <QPointer>
#include <functional>

#include "core/async/CancellationToken.h"
#include "core/async/Delay.h"
#include "core/async/FireAndForget.h"
#include "core/error/AnyErrorException.h"
#include "core/state/ProviderContainer.h"
#include "features/account/data/AccountTokenStoreProvider.h"
#include "features/account/data/AppleAuthProvider.h"
#include "features/account/data/DesktopGoogleAuthProvider.h"
#include "features/account/data/MicrosoftAuthProvider.h"
#include "features/account/data/WorkerApiException.h"
#include "features/account/data/WorkerApiProvider.h"
#include "features/account/notifier/SessionExpiredNoticeProvider.h"
#include "features/window/notifier/WindowNotifier.h"

namespace velqor {

namespace {

using SignInAttempt = std::function<QCoro::Task<SignInResult>()>;

// Runs `attempt` after each pause of exchangePauses until it succeeds, fails
// with anything but a WorkerApiException without status, or the last one
// failed; the last failure is passed on.
QCoro::Task<SignInResult> exchangeWithRetries(SignInAttempt attempt, TimerScheduler* scheduler) {
    const auto& pauses = AuthNotifier::exchangePauses;
    // The pause also precedes the first attempt. With pauses of 500, 700, 1400 and 2100 ms,
    // attempts start after 500, 1200, 2600 and 4700 ms of waiting, besides the time the attempts
    // themselves take.
    for (std::size_t number = 0;; ++number) {
        co_await delay(pauses[number], CancellationToken(), *scheduler);
        try {
            co_return co_await attempt();
        } catch (const WorkerApiException& failure) {
            // A failure with a status is an answer and is passed on at once; without one, the
            // fourth attempt (3 + 1 >= 4) is the last.
            if (failure.statusCode() || number + 1 >= pauses.size()) {
                throw;
            }
            AuthNotifier::logger().warning(
                QStringLiteral("sign-in exchange attempt [%1] got no answer, trying again")
                    .arg(number + 1));
        }
    }
}

// Logs the failure and returns the exception without throwing it; the caller has to throw.
AnyErrorException tokenStoreFailure(const QString& what, const QString& error) {
    AuthNotifier::logger().warning(QStringLiteral("%1: %2").arg(what, error));
    return AnyErrorException(
        AnyError::of(ErrorKind::other, QStringLiteral("%1: %2").arg(what, error)));
}

}  // namespace

bool AuthNotifier::isSignedIn() const {
    const auto& state = currentState();
    return state && state->value() && state->value()->signedIn;
}

QString AuthNotifier::email() const {
    const auto& state = currentState();
    return state && state->value() ? state->value()->email.value_or(QString()) : QString();
}

QCoro::Task<AccountAuth> AuthNotifier::build() {
    const Ref ref = this->ref();
    QPointer<AuthNotifier> self(this);
    std::shared_ptr<AccountTokenStore> tokens;
    try {
        // The callback holds a QPointer because the client can keep it beyond this notifier's
        // life.
        ref.read(workerApiProvider)->setOnSessionExpired([self] {
            if (self) {
                self->handleSessionExpired();
            }
        });
        tokens = ref.read(accountTokenStoreProvider);
    } catch (...) {
        logger().warning(QStringLiteral("no account service, counting as signed out"),
                         AnyError::fromCurrentException());
        co_return AccountAuth::signedOut();
    }
    const auto token = co_await tokens->readJwt();
    if (!token) {
        co_return AccountAuth::signedOut();
    }
    const auto email = co_await tokens->readEmail();
    // The token alone decides; without a stored address the user is signed in with an empty one.
    co_return AccountAuth::signedInAs(email.value_or(QString()));
}

QCoro::Task<void> AuthNotifier::signInWithGoogle() {
    QPointer<AuthNotifier> self(this);
    const auto google = ref().read(desktopGoogleAuthProvider);
    logger().info(QStringLiteral("signing in with Google"));
    const QString idToken = co_await google->signInGetIdToken();
    if (!self) {
        co_return;
    }
    // authenticate() makes a single attempt; only the Microsoft and Apple exchanges go through
    // exchangeWithRetries().
    co_await self->authenticate(QStringLiteral("google"), idToken);
}

QCoro::Task<void> AuthNotifier::signInWithMicrosoft() {
    QPointer<AuthNotifier> self(this);
    const auto microsoft = ref().read(microsoftAuthProvider);
    const auto api = ref().read(workerApiProvider);
    // Taken before the first wait, because ref() needs this notifier, which may be gone by the
    // time the exchange starts.
    TimerScheduler* scheduler = &ref().container().scheduler();
    logger().info(QStringLiteral("signing in with Microsoft"));
    const auto grant = co_await microsoft->signInGetCode();
    // Built outside the awaited expression: the compiler destroys a lambda
    // temporary there twice.
    SignInAttempt attempt = [api, grant] {
        // Verifier and redirect address must be the ones the code was requested with, so all three
        // come from the same grant and each attempt reuses them.
        return api->authMicrosoftExchange(grant.code, grant.codeVerifier, grant.redirectUri);
    };
    const SignInResult result = co_await exchangeWithRetries(std::move(attempt), scheduler);
    if (!self) {
        co_return;
    }
    co_await self->completeSignIn(result.jwt, result.email);
}

QCoro::Task<void> AuthNotifier::signInWithApple() {
    QPointer<AuthNotifier> self(this);
    const auto apple = ref().read(appleAuthProvider);
    const auto api = ref().read(workerApiProvider);
    TimerScheduler* scheduler = &ref().container().scheduler();
    logger().info(QStringLiteral("signing in with Apple"));
    QString code;
    bool cancelled = false;
    try {
        code = co_await apple->signInGetCode();
    } catch (const AppleAuthException& failure) {
        // Only a cancellation ends quietly, before any exchange; other failures go on to the
        // caller.
        if (!failure.cancelled()) {
            throw;
        }
        cancelled = true;
    }
    if (cancelled) {
        logger().info(QStringLiteral("Apple sign-in cancelled"));
        co_return;
    }
    SignInAttempt attempt = [api, code] { return api->authRedeem(code); };
    const SignInResult result = co_await exchangeWithRetries(std::move(attempt), scheduler);
    if (!self) {
        co_return;
    }
    co_await self->completeSignIn(result.jwt, result.email);
}

QCoro::Task<void> AuthNotifier::requestEmailOtp(QString email) {
    // No QPointer is needed: nothing of the notifier is used after the wait.
    const auto api = ref().read(workerApiProvider);
    co_await api->requestEmailOtp(std::move(email));
}

QCoro::Task<void> AuthNotifier::verifyEmailOtp(QString email, QString code) {
    QPointer<AuthNotifier> self(this);
    const auto api = ref().read(workerApiProvider);
    logger().info(QStringLiteral("signing in with an e-mailed code"));
    const SignInResult result = co_await api->verifyEmailOtp(std::move(email), std::move(code));
    if (!self) {
        co_return;
    }
    co_await self->completeSignIn(result.jwt, result.email);
}

QCoro::Task<void> AuthNotifier::disconnectFirst() {
    QPointer<AuthNotifier> self(this);
    // A counter and not a flag, as signOut() may start during an expiry: the count goes to 2, and
    // isEndingSession() stays true until both aborts have finished.
    ++endingSessions_;
    co_await WindowNotifier::abortConnectionOf(ref().container());
    if (self) {
        --self->endingSessions_;
    }
}

QCoro::Task<void> AuthNotifier::signOut() {
    QPointer<AuthNotifier> self(this);
    const auto tokens = ref().read(accountTokenStoreProvider);
    co_await disconnectFirst();
    if (!self) {
        co_return;
    }
    const auto cleared = co_await tokens->clear();
    // Tested before self, so the caller learns of a store that was not emptied even when the
    // notifier is gone.
    if (!cleared) {
        throw tokenStoreFailure(QStringLiteral("Could not sign out"), cleared.error());
    }
    if (!self) {
        co_return;
    }
    logger().info(QStringLiteral("signed out"));
    self->setData(AccountAuth::signedOut());
}

void AuthNotifier::handleSessionExpired() {
    // Further rejections during the abort stop here, so they start no second ending, and one that
    // arrives while signOut() is disconnecting raises no notice.
    if (!isSignedIn() || isEndingSession()) {
        return;
    }
    logger().warning(QStringLiteral("worker rejected the session token, signing out"));
    ref().container().notifier(sessionExpiredNoticeProvider).set(true);
    // The callback has no caller that could await the ending, so it runs detached. It leaves the
    // token store alone and changes the state only after the abort.
    fireAndForget(endExpiredSession(), "session expiry");
}

QCoro::Task<void> AuthNotifier::endExpiredSession() {
    QPointer<AuthNotifier> self(this);
    co_await disconnectFirst();
    if (self) {
        self->setData(AccountAuth::signedOut());
    }
}

QCoro::Task<void> AuthNotifier::authenticate(QString provider, QString token) {
    QPointer<AuthNotifier> self(this);
    const auto api = ref().read(workerApiProvider);
    const SignInResult result = co_await api->authSocial(std::move(provider), std::move(token));
    if (!self) {
        co_return;
    }
    co_await self->completeSignIn(result.jwt, result.email);
}

QCoro::Task<void> AuthNotifier::completeSignIn(QString token, QString email) {
    QPointer<AuthNotifier> self(this);
    const auto tokens = ref().read(accountTokenStoreProvider);
    // The address is copied here because the state below still needs it; the token is not needed
    // again.
    const auto saved = co_await tokens->save(std::move(token), email);
    if (!saved) {
        throw tokenStoreFailure(QStringLiteral("Could not store the sign-in"), saved.error());
    }
    if (!self) {
        co_return;
    }
    // The notice is lowered before the state changes, so whoever reacts to the sign-in already
    // finds it false.
    self->ref().container().notifier(sessionExpiredNoticeProvider).set(false);
    self->setData(AccountAuth::signedInAs(std::move(email)));
    logger().info(QStringLiteral("signed in"));
}

}  // namespace velqor
