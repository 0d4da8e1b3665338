/*
 * Watches the options document and restarts a running connection when a change has to reach it.
 * `build` waits for the running state, notes the options already applied and registers a listener;
 * `onOptions` decides whether a change counts, and `cycle` toggles the connection twice. The time
 * of the last cycle is shared between calls to limit how often this happens.
 */
#include "features/settings/notifier/ConfigOptionNotifier.h"

#include <QPointer>

#include "core/async/FireAndForget.h"
#include "core/state/Ref.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/connection/notifier/ServiceRunningProvider.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

namespace {
// A steady clock does not jump when the system time is set, so the guard interval keeps its
// length.
std::chrono::microseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}
}  // namespace

ConfigOptionNotifier::ConfigOptionNotifier() : ConfigOptionNotifier(&steadyNow) {}

ConfigOptionNotifier::ConfigOptionNotifier(Clock now) : now_(std::move(now)) {}

QCoro::Task<bool> ConfigOptionNotifier::build() {
    const Ref ref = this->ref();
    const bool running = co_await ref.watchFuture(serviceRunningProvider);
    // The holder may have gone away during the wait, so this is checked before the ref is used
    // again.
    if (!ref.mounted()) {
        co_return false;
    }
    // Read once and captured with `running`: the listener compares against the values of this
    // build until the next build replaces them.
    const auto applied = ref.read(connectionRepositoryProvider)->appliedConfigOption();
    QPointer<ConfigOptionNotifier> self(this);
    ref.listen(
        ConfigOptions::singboxConfigOptions,
        [self, running, applied](const std::optional<SingboxConfigOption>& previous,
                                 const SingboxConfigOption& next) {
            if (self) {
                self->onOptions(previous, next, running, applied);
            }
        },
        true);
    co_return false;
}

void ConfigOptionNotifier::onOptions(const std::optional<SingboxConfigOption>& previous,
                                     const SingboxConfigOption& next, bool running,
                                     const std::optional<SingboxConfigOption>& applied) {
    // With no connection there is nothing to restart, and without a previous document there is no
    // change to judge.
    if (!running || !previous) {
        return;
    }
    if (next == *previous || (applied && next == *applied)) {
        return;
    }
    const auto now = now_();
    // After a cycle started at 1,000,000 µs, a change at 1,100,000 is ignored and one at 1,100,001
    // starts a new cycle.
    if (lastCycleTime_ && now - *lastCycleTime_ <= cycleGuard) {
        return;
    }
    // Set before the cycle starts, so changes that arrive during its first moments already meet
    // the guard.
    lastCycleTime_ = now;
    logger().debug(QStringLiteral("config option changed, cycling connection to apply"));
    fireAndForget(cycle(), "options re-apply");
}

QCoro::Task<void> ConfigOptionNotifier::cycle() {
    QPointer<ConfigOptionNotifier> self(this);
    QPointer<ConnectionNotifier> connection(
        &ref().container().notifier(connectionNotifierProvider));
    co_await connection->toggleConnection();
    // The connection notifier can be destroyed while the first toggle is awaited, so it is checked
    // before the second.
    if (!connection) {
        co_return;
    }
    co_await connection->toggleConnection();
    if (self) {
        self->setData(false);
    }
}

QCoro::Task<void> ConfigOptionNotifier::resetOption() {
    QPointer<ConfigOptionNotifier> self(this);
    QPointer<ProviderContainer> container(&ref().container());
    co_await ConfigOptions::resetPreferences(*container);
    // Both may be gone after the wait; the rebuild needs this notifier and its container.
    if (self && container) {
        self->ref().invalidateSelf();
    }
}

}  // namespace velqor
