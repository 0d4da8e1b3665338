/*
 * Keeps the active outbound up to date and lets the view ask for a latency test. A build sets
 * loading and starts a coroutine that waits for the service-running answer, then listens to the
 * repository and stores an outbound for each list it delivers. The property getters all read that
 * stored state. Test requests pass a throttle first, then a state check, and only then reach the
 * repository.
 */
#include "features/proxy/notifier/ActiveProxyNotifier.h"

#include "core/async/FireAndForget.h"
#include "core/haptic/HapticServiceProvider.h"
#include "core/model/Failures.h"
#include "features/connection/notifier/ServiceRunningProvider.h"
#include "features/proxy/data/ProxyRepositoryProvider.h"
#include "tavrincore/CoreRestartSignalProvider.h"

namespace velqor {

namespace {

// The first item of the first group; the empty outbound when there is none
// (also when the first group lists no outbound).
tvcore::OutboundInfo activeOf(const std::vector<tvcore::OutboundGroup>& groups) {
    if (groups.empty() || groups.front().items_size() == 0) {
        return tvcore::OutboundInfo();
    }
    return groups.front().items(0);
}

}  // namespace

ActiveProxyNotifier::ActiveProxyNotifier(Throttler::Clock now)
    : throttler_(std::chrono::seconds(1), std::move(now)) {}

bool ActiveProxyNotifier::loading() const {
    const auto& state = currentState();
    // Before the first build there is no state at all, which counts as loading.
    return !state || state->isLoading();
}

bool ActiveProxyNotifier::hasError() const {
    const auto& state = currentState();
    return state && state->hasError();
}

bool ActiveProxyNotifier::hasValue() const {
    return shown() != nullptr;
}

// The pointer leads into the held state, so it must not be kept past the next state change; the
// getters copy out one field and drop it. Null makes them fall back to empty text or 0.
const tvcore::OutboundInfo* ActiveProxyNotifier::shown() const {
    const auto& state = currentState();
    return state && state->hasValue() ? &*state->value() : nullptr;
}

QString ActiveProxyNotifier::tagDisplay() const {
    const auto* item = shown();
    return item ? QString::fromStdString(item->tagdisplay()) : QString();
}

int ActiveProxyNotifier::urlTestDelay() const {
    const auto* item = shown();
    return item ? item->urltestdelay() : 0;
}

QString ActiveProxyNotifier::ip() const {
    const auto* item = shown();
    return item ? QString::fromStdString(item->ipinfo().ip()) : QString();
}

QString ActiveProxyNotifier::countryCode() const {
    const auto* item = shown();
    return item ? QString::fromStdString(item->ipinfo().country_code()) : QString();
}

QString ActiveProxyNotifier::org() const {
    const auto* item = shown();
    return item ? QString::fromStdString(item->ipinfo().org()) : QString();
}

void ActiveProxyNotifier::performBuild() {
    setLoading();
    const Ref ref = this->ref();
    // Watched only for its effect: a new signal triggers a rebuild, and the value itself is not
    // used.
    ref.watch(coreRestartSignalProvider);
    fireAndForget(follow(ref, QPointer<ActiveProxyNotifier>(this)), "active proxy");
}

// Static, with a guarded pointer in place of `this`, because the notifier may be destroyed while
// the coroutine is suspended.
QCoro::Task<void> ActiveProxyNotifier::follow(Ref ref, QPointer<ActiveProxyNotifier> self) {
    try {
        const bool running = co_await ref.watchFuture(serviceRunningProvider);
        // After the wait this build may have been replaced or the notifier destroyed; going on
        // would let an outdated build write the state.
        if (!ref.mounted() || !self) {
            co_return;
        }
        if (!running) {
            // The running answer is watched, so this error is not final: a changed answer starts a
            // new build.
            self->setError(Failures::toAnyError(ProxyFailure(ServiceNotRunning{})));
            co_return;
        }
        const auto repository = ref.watch(proxyRepositoryProvider);
        auto results = repository->watchActiveProxies();
        auto listening = std::make_shared<Subscription>(
            results->listen([self](const ProxyRepository::GroupListResult& result) {
                if (!self) {
                    return;
                }
                // A failure was logged by the repository; it reads as no group.
                self->setData(result ? activeOf(*result) : tvcore::OutboundInfo());
            }));
        // The callback holds both the subscription and the stream, keeping them alive until this
        // build is disposed. The cancel then stops the old build from delivering next to the new
        // one.
        ref.onDispose([listening, results] { listening->cancel(); });
    } catch (...) {
        if (ref.mounted() && self) {
            self->setError(AnyError::fromCurrentException());
        }
    }
}

void ActiveProxyNotifier::urlTest() {
    // The state check lies inside the throttled step, so a request refused there has still used up
    // its turn.
    throttler_.call([this] { testStep(); });
}

void ActiveProxyNotifier::testStep() {
    const auto& state = currentState();
    // Stricter than having a value: an outbound kept through loading or an error does not allow a
    // test.
    if (!state || !state->isData()) {
        return;
    }
    const Ref ref = this->ref();
    auto& haptic = ref.notifier(hapticServiceProvider);
    if (haptic.isEnabled()) {
        haptic.lightImpact();
    }
    fireAndForget(runTest(ref.read(proxyRepositoryProvider)), "active proxy: url test");
}

QCoro::Task<void> ActiveProxyNotifier::runTest(std::shared_ptr<ProxyRepository> repository) {
    const auto tested = co_await repository->urlTest(QString());
    if (!tested) {
        logger().warning(QStringLiteral("error testing group"),
                         Failures::toAnyError(tested.error()));
        // Nobody awaits this task, so the throw ends in the fire-and-forget wrapper and not at the
        // caller of the test.
        Failures::throwFailure(tested.error());
    }
}

}  // namespace velqor
