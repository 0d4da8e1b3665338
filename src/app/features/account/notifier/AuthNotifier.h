#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>

#include "core/logger/InfraLogger.h"
#include "core/state/AsyncNotifier.h"
#include "features/account/model/AccountAuth.h"

namespace velqor {

// Whether the user is signed in, and with which e-mail address; runs every
// sign-in (Google, Microsoft, Apple in the browser, and the e-mailed code),
// signs out, and turns a token the account service rejects into a sign-out
// with the session-expired notice. The one place that stores the account
// token after a sign-in.
//
// The build installs the expiry callback in the account-service client and
// reads the token store: a stored token counts as signed in (the service
// finds a stale one on its first call). It never ends in the error state.
//
// A failing operation throws to its caller and leaves the state as it was;
// the state changes only after the token store did. The Microsoft and Apple
// exchanges at the service are tried again, with the same code, while they
// get no answer at all (a WorkerApiException without status), after the
// pauses in exchangePauses on the container's timers. Cancelling at Apple
// ends the Apple sign-in quietly.
// Logs on "AuthNotifier"; never an e-mail address, a token or a code.
// Holder: authNotifierProvider.
class AuthNotifier : public AsyncNotifier<AccountAuth>, private InfraLogger<AuthNotifier> {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)

  public:
    using InfraLogger::logger;

    // The pause before each attempt of a retried exchange.
    static constexpr std::array<std::chrono::milliseconds, 4> exchangePauses{
        std::chrono::milliseconds(500), std::chrono::milliseconds(700),
        std::chrono::milliseconds(1400), std::chrono::milliseconds(2100)};

    bool isSignedIn() const;
    // Empty when signed out.
    QString email() const;

    QCoro::Task<void> signInWithGoogle();
    QCoro::Task<void> signInWithMicrosoft();
    QCoro::Task<void> signInWithApple();
    // Has the service e-mail a code to `email`; no state change.
    QCoro::Task<void> requestEmailOtp(QString email);
    // Checks the code; signs in with the address the service answered.
    QCoro::Task<void> verifyEmailOtp(QString email, QString code);
    // Aborts the connection (as the quit sequence does, at most 2 s), empties
    // the token store, then signed out. The notice keeps its value.
    QCoro::Task<void> signOut();
    // The client's expiry callback (it has emptied the token store already):
    // while signed in, raises the notice, aborts the connection as signOut
    // does, then signed out; otherwise nothing.
    void handleSessionExpired();
    // Whether a sign-out or an expiry is aborting the connection now (the
    // state still says signed in).
    bool isEndingSession() const { return endingSessions_ > 0; }

  protected:
    QCoro::Task<AccountAuth> build() override;

  private:
    QCoro::Task<void> authenticate(QString provider, QString token);
    QCoro::Task<void> completeSignIn(QString token, QString email);
    // Aborts the connection; isEndingSession() meanwhile.
    QCoro::Task<void> disconnectFirst();
    QCoro::Task<void> endExpiredSession();

    int endingSessions_ = 0;
};

}  // namespace velqor
