/*
 * Keeps the launch-at-login status current and applies the user's switch. build() creates the
 * service once the application info is ready, reads the status and starts the refresh chain;
 * updateStatus() and change() reuse that service and publish what it reads back. Both copy
 * service_ and take a guarded self before they suspend, since the notifier can be destroyed while
 * the host is answering. Until build() has created the service, neither contacts the host.
 */
#include "features/auto_start/notifier/AutoStartNotifier.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/app_info/AppInfoProvider.h"
#include "core/async/FireAndForget.h"
#include "core/error/AnyErrorException.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/auto_start/data/AutoStartPreferences.h"

namespace velqor {

// False also while there is no loaded value yet, not only when launch at login is off.
bool AutoStartNotifier::isEnabled() const {
    const auto& state = currentState();
    return state && state->value() && state->value()->enabled;
}

QCoro::Task<AutoStartStatus> AutoStartNotifier::build() {
    const Ref ref = this->ref();
    QPointer<AutoStartNotifier> self(this);
    const AppInfoEntity appInfo = co_await ref.readFuture(appInfoProvider);
    // The wait above may outlive the notifier, so service_ is assigned only after this check.
    if (!self || !ref.mounted()) {
        co_return AutoStartStatus::disabled();
    }
    auto* registry = ref.read(platformRegistryProvider);
    // Without a registry the service gets a null messenger; its read then fails, and build() ends
    // as disabled with a warning.
    service_ = std::make_shared<PluginAutoStartService>(
        registry != nullptr ? registry->messenger() : nullptr, appInfo.name,
        QCoreApplication::applicationFilePath());
    auto service = service_;

    // A failed read does not fail the build: the status stays disabled until a later refresh or
    // switch publishes another.
    AutoStartStatus status = AutoStartStatus::disabled();
    const auto read = co_await service->read();
    if (read) {
        status = *read;
    } else {
        logger().warning(QStringLiteral("auto start read failed"), read.error(),
                         read.error().stackTrace);
    }
    logger().info(
        QStringLiteral("auto start is [%1]")
            .arg(status.enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
    // Checked again because the read suspended too. Refreshing starts even after a failed read,
    // which gives the status a chance to recover.
    if (self && ref.mounted()) {
        self->scheduleRefresh();
        ref.onDispose([self] {
            if (self) {
                self->refresh_ = Subscription();
            }
        });
    }
    co_return status;
}

// Each firing schedules the next one before it starts its read, so a slow or failed read neither
// delays nor ends the chain.
void AutoStartNotifier::scheduleRefresh() {
    QPointer<AutoStartNotifier> self(this);
    refresh_ = ref().container().scheduler().schedule(kRefreshPeriod, [self] {
        if (!self) {
            return;
        }
        self->scheduleRefresh();
        fireAndForget(self->updateStatus(), "auto start refresh");
    });
}

QCoro::Task<AutoStartStatus> AutoStartNotifier::updateStatus() {
    logger().debug(QStringLiteral("update auto start status"));
    QPointer<AutoStartNotifier> self(this);
    auto service = service_;
    if (!service) {
        co_return AutoStartStatus::disabled();
    }
    const auto read = co_await service->read();
    if (!read) {
        throw AnyErrorException(read.error());
    }
    // Only publishing needs the notifier; the caller gets the status even when it is gone.
    if (self) {
        self->setData(*read);
    }
    co_return *read;
}

QCoro::Task<void> AutoStartNotifier::enable() {
    logger().debug(QStringLiteral("enabling auto start"));
    return change(true);
}

QCoro::Task<void> AutoStartNotifier::disable() {
    logger().debug(QStringLiteral("disabling auto start"));
    return change(false);
}

QCoro::Task<void> AutoStartNotifier::change(bool enabled) {
    QPointer<AutoStartNotifier> self(this);
    auto service = service_;
    if (!service) {
        co_return;
    }
    ProviderContainer* container = &ref().container();
    // The intent is stored before the host is asked, so the user's choice is kept even when the
    // switch below fails.
    co_await container->notifier(AutoStartPreferences::autoStartIntent)
        .update(enabled ? AutoStartIntent::enabled : AutoStartIntent::disabled);
    PluginAutoStartService::Result status;
    if (enabled) {
        status = co_await service->enable();
    } else {
        status = co_await service->disable();
    }
    if (!status) {
        throw AnyErrorException(status.error());
    }
    // The status was read back after the switch, so it can differ from the request without a
    // channel error. That is logged and not thrown, and the status actually read is published
    // below.
    if (enabled && !status->enabled) {
        logger().warning(QStringLiteral("auto start enable did not take effect; diagnostics: ") +
                         status->diagnosticsText());
    }
    if (!enabled && status->enabled) {
        logger().warning(QStringLiteral("auto start still armed after disable; blockers: ") +
                         status->blockersText());
    }
    if (self) {
        self->setData(*status);
    }
}

// Runs detached, so a failure thrown by change() goes to fireAndForget() and not to the caller.
void AutoStartNotifier::setEnabled(bool enabled) {
    fireAndForget(enabled ? enable() : disable(), "auto start switch");
}

}  // namespace velqor
