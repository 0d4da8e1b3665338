/*
 * Starts an account session, writes its settings, installs its profile and publishes the session
 * as the notifier's value. build(), timed retries and re-verification all obtain a provisioning
 * through provisionShared(), so callers that overlap wait for one run instead of starting several.
 * generation_ tells a resumed coroutine whether its build is still the current one, and the run
 * number tells a finished run whether the shared slot is still its own. A QPointer shows whether
 * the notifier still exists after a wait.
 */
#include "features/account/notifier/AccountSessionNotifier.h"

#include <functional>

#include "core/error/AnyErrorException.h"
#include "core/model/TypedFailureException.h"
#include "features/account/data/AccountProvisioningProvider.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

namespace {

// Fails the provisioning with a profile operation's failure.
void throwIfFailed(const Result<void, ProfileFailure>& result) {
    if (!result) {
        throw TypedFailureException<ProfileFailure>(result.error());
    }
}

// [[noreturn]] matters to provision(): it dereferences kept after the check that calls this, so a
// return from here would reach an empty optional.
[[noreturn]] void failProvisioning(const QString& message) {
    throw AnyErrorException(AnyError::of(ErrorKind::other, message));
}

// Writes a server preference only when the session's value differs.
template <class P, class T>
QCoro::Task<void> updateWhenChanged(ProviderContainer& container, const P& option, T value) {
    if (container.read(option) != value) {
        co_await container.notifier(option).update(std::move(value));
    }
}

}  // namespace

QCoro::Task<std::optional<SessionState>> AccountSessionNotifier::build() {
    auto ref = this->ref();
    // Raising the number first makes retries and waits of earlier builds stale, also when this
    // build ends signed out.
    const auto generation = ++generation_;
    ref.onDispose([this] { retryTimer_.cancel(); });
    const auto auth = ref.watch(authNotifierProvider);
    if (!(auth.value() && auth.value()->signedIn)) {
        cancelRetry();
        // Emptying the slot does not stop a running provisioning; it only disowns it, so the next
        // sign-in starts a run of its own.
        inFlight_.reset();
        co_return std::nullopt;
    }
    QPointer<AccountSessionNotifier> self(this);
    auto pending = provisionShared();
    try {
        auto session = co_await pending;
        if (self && self->generation_ == generation) {
            self->cancelRetry();
        }
        co_return session;
    } catch (...) {
        if (self && self->generation_ == generation) {
            self->scheduleRetry(generation);
        }
        throw;
    }
}

bool AccountSessionNotifier::signedIn() const {
    const auto auth = ref().read(authNotifierProvider);
    return auth.value() && auth.value()->signedIn;
}

std::shared_ptr<AccountProvisioning> AccountSessionNotifier::calls() const {
    return ref().read(accountProvisioningProvider);
}

SharedTask<SessionState> AccountSessionNotifier::provisionShared() {
    if (inFlight_) {
        return *inFlight_;
    }
    const auto run = ++runs_;
    inFlightRun_ = run;
    // A QCoro task runs at once up to its first real wait, so a run can end before the slot is
    // filled and then finds nothing to clear. Storing such a run would hand its old result to
    // later callers.
    SharedTask<SessionState> shared(
        finishRun(QPointer<AccountSessionNotifier>(this), run, provision()));
    // A run that finished at once has nothing left to share.
    if (!shared.isReady()) {
        inFlight_ = shared;
    }
    return shared;
}

QCoro::Task<SessionState> AccountSessionNotifier::finishRun(QPointer<AccountSessionNotifier> self,
                                                            quint64 run,
                                                            QCoro::Task<SessionState> work) {
    // A std::function, here and in runReverify: a lambda's own type in a
    // coroutine's frame makes g++ warn (-Wsubobject-linkage).
    const std::function<bool()> ownsSlot = [&] {
        // The number is compared too, because a sign-out and a new sign-in may have refilled the
        // slot: when run 1 ends while run 2 is shared, run 1 must leave it alone.
        return self && self->inFlight_ && self->inFlightRun_ == run;
    };
    try {
        auto session = co_await work;
        if (ownsSlot()) {
            self->cancelRetry();
            self->inFlight_.reset();
        }
        co_return session;
    } catch (...) {
        if (ownsSlot()) {
            // The slot is emptied before the failure reaches the waiters, so a retry starts a new
            // run instead of awaiting the failed one.
            self->inFlight_.reset();
        }
        throw;
    }
}

QCoro::Task<SessionState> AccountSessionNotifier::provision() {
    // Everything the provisioning needs is taken before its first wait: the
    // holder may be rebuilt meanwhile, and the run still completes.
    auto calls = this->calls();
    auto* container = &ref().container();
    QPointer<ProviderContainer> containerAlive(container);
    auto session = co_await calls->startSession();
    // The container may have been destroyed during the session start; no option is written then.
    if (!containerAlive) {
        failProvisioning(QStringLiteral("the application is closing"));
    }
    // These two are written on each run, so a mode chosen since the last one goes back to smart;
    // the server preferences below are written only on a difference. They stay written even if
    // installing the profile then fails.
    co_await container->notifier(ConfigOptions::vpnMode).update(VpnMode::smart);
    co_await container->notifier(ConfigOptions::enableFakeDns)
        .update(session.config.fakeDnsDefault);
    co_await updateWhenChanged(*container, ConfigOptions::serverSmartProxyDomains,
                               session.smartProxyDomains);
    co_await updateWhenChanged(*container, ConfigOptions::serverBlockedDomains,
                               session.blockedDomains);
    co_await updateWhenChanged(*container, ConfigOptions::serverBlockedPlatforms,
                               session.blockedPlatforms);
    co_await updateWhenChanged(*container, ConfigOptions::serverTestSites, session.testSites.sites);
    co_await updateWhenChanged(*container, ConfigOptions::serverIpCheckUrl,
                               session.testSites.ipCheckUrl);
    co_await updateWhenChanged(*container, ConfigOptions::serverIosReviewMode,
                               session.testSites.iosReviewMode);

    std::optional<QString> kept;
    // The subscription wins when both are given, and an empty text counts as missing. The id is
    // looked up by address, since the upsert reports only success or failure.
    if (session.subUrl && !session.subUrl->isEmpty()) {
        throwIfFailed(co_await calls->upsertRemote(*session.subUrl));
        kept = co_await calls->profileIdByUrl(*session.subUrl);
        if (!kept) {
            failProvisioning(QStringLiteral("provisioned profile not found"));
        }
        throwIfFailed(co_await calls->setAsActive(*kept));
    } else if (!session.vless || session.vless->isEmpty()) {
        failProvisioning(QStringLiteral("Worker returned neither sub_url nor vless"));
    } else {
        throwIfFailed(co_await calls->addLocal(*session.vless));
        // addLocal() returns no id either, so the newest stored profile is taken as the one just
        // added.
        const auto ids = co_await calls->profileIdsNewestFirst();
        if (!ids.isEmpty()) {
            kept = ids.first();
        }
    }

    // Held in a local: g++ 12 drops a co_await temporary in a range-for.
    const auto stored = co_await calls->profileIdsNewestFirst();
    // Pruning comes last, so an installation that threw above has pruned nothing. With stored ids
    // c, b, a and c kept, a failed removal of b is only logged, a is still tried and the session
    // is returned.
    for (const auto& id : stored) {
        if (id == kept) {
            continue;
        }
        std::optional<AnyError> failure;
        try {
            const auto removed = co_await calls->removeProfile(id);
            if (!removed) {
                failure = AnyError::fromException(std::make_exception_ptr(
                    TypedFailureException<ProfileFailure>(removed.error())));
            }
        } catch (...) {
            failure = AnyError::fromCurrentException();
        }
        if (failure) {
            logger().warning(QStringLiteral("failed to prune stale profile %1").arg(id), failure);
        }
    }
    co_return session;
}

void AccountSessionNotifier::scheduleRetry(quint64 generation) {
    retryTimer_.cancel();
    const int attempt = retryAttempts_;
    // At the limit the counter stays at 5, so no further timer is set until cancelRetry() puts it
    // back to 0.
    if (attempt >= maxRetries) {
        return;
    }
    // Attempt 0 waits 2 << 0 = 2 s; attempt 4, the last, waits 2 << 4 = 32 s.
    const int seconds = 2 << attempt;
    retryAttempts_ = attempt + 1;
    logger().info(QStringLiteral("session provision failed; retrying in %1s (attempt %2/%3)")
                      .arg(seconds)
                      .arg(attempt + 1)
                      .arg(maxRetries));
    retryTimer_ = ref().container().scheduler().schedule(
        std::chrono::seconds(seconds), [self = QPointer<AccountSessionNotifier>(this), generation] {
            if (self) {
                self->retry(generation);
            }
        });
}

void AccountSessionNotifier::cancelRetry() {
    retryTimer_.cancel();
    retryTimer_ = Subscription();
    retryAttempts_ = 0;
}

void AccountSessionNotifier::retry(quint64 generation) {
    if (generation != generation_ || !signedIn()) {
        return;
    }
    runRetry(QPointer<AccountSessionNotifier>(this), generation);
}

// A retry does not pass through build(), so it publishes the session or the error itself. The
// caller drops this task, so a provisioning failure is kept in a local and handled here instead of
// being thrown on.
QCoro::Task<void> AccountSessionNotifier::runRetry(QPointer<AccountSessionNotifier> self,
                                                   quint64 generation) {
    auto pending = self->provisionShared();
    std::optional<SessionState> session;
    std::optional<AnyError> failure;
    try {
        session = co_await pending;
    } catch (...) {
        failure = AnyError::fromCurrentException();
    }
    if (!self || self->generation_ != generation) {
        co_return;
    }
    if (failure) {
        self->setError(*failure);
        self->scheduleRetry(generation);
    } else {
        self->setData(std::move(session));
        self->cancelRetry();
    }
}

QCoro::Task<bool> AccountSessionNotifier::reverify() {
    if (reverifying_) {
        co_return true;
    }
    reverifying_ = true;
    co_return co_await runReverify(QPointer<AccountSessionNotifier>(this), generation_);
}

QCoro::Task<bool> AccountSessionNotifier::runReverify(QPointer<AccountSessionNotifier> self,
                                                      quint64 generation) {
    const std::function<bool()> stale = [&] { return !self || self->generation_ != generation; };
    // Clears the flag on the way out; while it stays set, reverify() answers true without asking
    // the service.
    const std::function<bool(bool)> done = [&](bool answer) {
        if (self) {
            self->reverifying_ = false;
        }
        return answer;
    };
    try {
        // A running provisioning is waited for first, and its failure is ignored because the
        // session is started again below in either case.
        if (self->inFlight_) {
            auto running = *self->inFlight_;
            try {
                co_await running;
            } catch (...) {
            }
            if (!self) {
                co_return false;
            }
        }
        const auto& current = self->currentState();
        // Must be read before setData(session), after which the holder carries a session in any
        // case and the provisioning below would be skipped.
        const bool carried = current && current->value() && *current->value();
        auto calls = self->calls();
        auto session = co_await calls->startSession();
        if (stale()) {
            co_return done(true);
        }
        self->setData(session);
        if (carried) {
            co_return done(true);
        }
        auto pending = self->provisionShared();
        try {
            auto provisioned = co_await pending;
            if (!stale()) {
                self->setData(std::move(provisioned));
            }
        } catch (...) {
            logger().error(QStringLiteral("session re-verification could not provision"),
                           AnyError::fromCurrentException());
        }
        co_return done(true);
    } catch (...) {
        logger().warning(QStringLiteral("session re-verification failed"),
                         AnyError::fromCurrentException());
        co_return done(false);
    }
}

QCoro::Task<void> AccountSessionNotifier::recheckOnForeground() {
    try {
        if (!signedIn()) {
            co_return;
        }
        const auto now = calls()->nowMs();
        // With the last check at 100000 ms, a call at 120000 is dropped and one at 130000 goes
        // through.
        if (now - lastForegroundCheckMs_ < foregroundInterval.count()) {
            co_return;
        }
        // Noted before the re-verification, so one that fails also uses up the interval.
        lastForegroundCheckMs_ = now;
    } catch (...) {
        logger().warning(QStringLiteral("session re-check failed"),
                         AnyError::fromCurrentException());
        co_return;
    }
    co_await reverify();
}

}  // namespace velqor
