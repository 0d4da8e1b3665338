#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>

#include "core/async/SharedTask.h"
#include "core/async/Subscription.h"
#include "core/logger/InfraLogger.h"
#include "core/state/AsyncNotifier.h"
#include "features/account/data/AccountProvisioning.h"
#include "features/account/model/SessionState.h"

namespace velqor {

// The signed-in user's account session: the service's answer to the last
// session start, or none while signed out. Every sign-in change rebuilds it;
// while signed in it provisions the application: it starts the session,
// copies the service's settings into the core options and installs the
// user's profile as the only, active one. A failed provisioning is retried
// after 2, 4, 8, 16 and 32 s. Holder: accountSessionProvider.
//
// Each build has a generation number: a provisioning, retry or
// re-verification that completes after a newer build started changes
// neither the value nor the retry schedule, so a sign-out that lands during
// a provisioning is not followed by a stray retry.
class AccountSessionNotifier : public AsyncNotifier<std::optional<SessionState>>,
                               private InfraLogger<AccountSessionNotifier> {
    Q_OBJECT

  public:
    using InfraLogger::logger;

    static constexpr int maxRetries = 5;
    static constexpr std::chrono::milliseconds foregroundInterval{30000};

    // Starts the session again; a provisioning follows only when the holder
    // carried no session. True when the session start succeeded or another
    // re-verification was already running; false when it failed. Never throws.
    QCoro::Task<bool> reverify();
    // A re-verification, at most one every 30 s and only while signed in.
    // Never throws.
    QCoro::Task<void> recheckOnForeground();

    // For tests: retries scheduled since the last success or cancellation.
    int retryAttempts() const { return retryAttempts_; }

  protected:
    QCoro::Task<std::optional<SessionState>> build() override;

  private:
    bool signedIn() const;
    std::shared_ptr<AccountProvisioning> calls() const;
    SharedTask<SessionState> provisionShared();
    static QCoro::Task<SessionState> finishRun(QPointer<AccountSessionNotifier> self, quint64 run,
                                               QCoro::Task<SessionState> work);
    QCoro::Task<SessionState> provision();
    QCoro::Task<void> applySettings(const SessionState& session);
    QCoro::Task<void> installProfile(const SessionState& session);
    void scheduleRetry(quint64 generation);
    void cancelRetry();
    void retry(quint64 generation);
    static QCoro::Task<void> runRetry(QPointer<AccountSessionNotifier> self, quint64 generation);
    static QCoro::Task<bool> runReverify(QPointer<AccountSessionNotifier> self, quint64 generation);

    quint64 generation_ = 0;
    Subscription retryTimer_;
    int retryAttempts_ = 0;
    std::optional<SharedTask<SessionState>> inFlight_;
    quint64 inFlightRun_ = 0;
    quint64 runs_ = 0;
    bool reverifying_ = false;
    qint64 lastForegroundCheckMs_ = 0;
};

}  // namespace velqor
