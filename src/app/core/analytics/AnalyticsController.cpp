/*
 * Keeps the stored analytics switch, the log printer and the reporting client in step with the
 * notifier's state. Enabling goes through storage, printer, client and state; disabling through
 * storage, client, printer and state. Both are coroutines that may outlive their notifier, so they
 * fetch the hub and the store before the first wait, and after it check both the guarded pointer
 * and the ref before they set a state.
 */
#include "core/analytics/AnalyticsController.h"

#include <QPointer>

#include "core/analytics/ErrorReportingLogSink.h"
#include "core/analytics/ReportFilters.h"
#include "core/analytics/ReportingHubProvider.h"
#include "core/app_info/BuildAddresses.h"
#include "core/app_info/BuildInfo.h"
#include "core/error/AnyErrorException.h"
#include "core/logger/LoggerController.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/PreferencesStoreProvider.h"

namespace velqor {

namespace {
// Throws instead of returning null, so the logger controller must exist before reporting is
// switched on or off.
LoggerController& loggerController() {
    auto* controller = LoggerController::instance();
    if (controller == nullptr) {
        throw AnyErrorException(AnyError::of(
            ErrorKind::other, QStringLiteral("the logger controller is not initialised")));
    }
    return *controller;
}

ReportingOptions reportingOptions(std::shared_ptr<ErrorReportingLogSink> sink) {
    ReportingOptions options;
    options.client.address = BuildAddresses::errorReporting();
    options.client.debug = false;
    options.client.serverName = QString();  // the machine's name is not sent
    options.client.attachThreads = true;
    options.client.tracesSampleRate = 0.2;
    options.client.release =
        QStringLiteral("%1@%2+%3")
            .arg(BuildInfo::appName(), BuildInfo::version(), BuildInfo::buildNumber());
    options.integrations.push_back(std::move(sink));
    options.beforeSend = &ReportFilters::reportBeforeSend;
    return options;
}
}  // namespace

QCoro::Task<bool> AnalyticsController::build() {
    Ref ref = this->ref();
    auto store = co_await ref.readFuture(preferencesStoreProvider);
    // Only reads the switch. A stored true does not start the client; that takes a call of
    // enableAnalytics().
    co_return Preferences::enableAnalytics(std::move(store)).read();
}

bool AnalyticsController::isSettled() const {
    // A state that is not there yet counts as not settled. isEnabled() and enableAnalytics() rely
    // on this check before they dereference the value.
    const auto& state = currentState();
    return state && state->isData();
}

bool AnalyticsController::isEnabled() const {
    return isSettled() && *currentState()->value();
}

QCoro::Task<void> AnalyticsController::enableAnalytics() {
    if (!isSettled()) {
        co_return;
    }
    QPointer<AnalyticsController> self(this);
    Ref ref = this->ref();
    logger().debug(QStringLiteral("enabling analytics"));
    // Has to be read before setLoading(), after which the state is no longer settled.
    const bool previous = *currentState()->value();
    auto hub = ref.read(reportingHubProvider);
    auto store = loadedPreferencesStore(ref, QStringLiteral("analyticsControllerProvider"));
    setLoading();
    // A switch that is already true is not written again, so such a call goes straight to starting
    // the client.
    if (!previous) {
        co_await Preferences::enableAnalytics(store).write(true);
        if (!self || !ref.mounted()) {
            co_return;
        }
    }
    // One sink serves twice: the logger feeds it records as a printer, and the options pass it to
    // the hub as an integration. Records that reach it before it is registered with a hub are
    // dropped.
    auto sink = std::make_shared<ErrorReportingLogSink>();
    loggerController().addPrinter(sink);
    const auto started = co_await hub->init(reportingOptions(sink));
    if (!started) {
        throw AnyErrorException(started.error());
    }
    // The client is running by now; if the notifier went away during the wait, only the state
    // update is left out.
    if (self && ref.mounted()) {
        self->setData(true);
    }
}

QCoro::Task<void> AnalyticsController::disableAnalytics() {
    if (!isSettled()) {
        co_return;
    }
    QPointer<AnalyticsController> self(this);
    Ref ref = this->ref();
    logger().debug(QStringLiteral("disabling analytics"));
    auto hub = ref.read(reportingHubProvider);
    auto store = loadedPreferencesStore(ref, QStringLiteral("analyticsControllerProvider"));
    setLoading();
    co_await Preferences::enableAnalytics(store).write(false);
    if (!self || !ref.mounted()) {
        co_return;
    }
    const auto closed = co_await hub->close();
    if (!closed) {
        throw AnyErrorException(closed.error());
    }
    // Removed by name, because the sink made in enableAnalytics() is not kept in this class.
    loggerController().removePrinter(QString::fromLatin1(LoggerController::analyticsPrinterName));
    if (self && ref.mounted()) {
        self->setData(false);
    }
}

}  // namespace velqor
