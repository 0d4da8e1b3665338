/*
 * Runs start-up as one coroutine: logging and error routing first, then the provider container,
 * then the steps in a fixed order, and last the callback that mounts the root view. The steps are
 * functions that take the container, and bound() adapts them to the form the step runner awaits.
 * An exception that leaves run() ends the sequence there, so neither the later steps nor the
 * mounting happen.
 */
#include "bootstrap/Bootstrap.h"

#include "bootstrap/FeatureBindings.h"
#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/async/TimerScheduler.h"
#include "core/error/UncaughtErrorHandler.h"
#include "core/logger/LoggerController.h"
#include "core/state/ProviderContainer.h"
#include "features/log/data/LogPathResolverProvider.h"
#include "features/window/data/WindowPreferences.h"

namespace velqor {

namespace {
const Logger& appLogger() {
    // Looked up by name on the first call and kept for the later ones.
    static const Logger& named = Logger::named(QStringLiteral("app"));
    return named;
}

// A step bound to the container, as the runner takes it. Made here, not by a
// lambda in run(): a lambda's own type in a coroutine's frame makes g++ warn
// (-Wsubobject-linkage).
std::function<QCoro::Task<void>()> bound(const BootstrapSteps::Step& action,
                                         ProviderContainer* container) {
    // Both are captured by value, so the result does not depend on the caller's step object; the
    // container is only pointed to and must outlive the call.
    return [container, action] { return action(container); };
}

QCoro::Task<void> postInitLoggerController() {
    // A plain call wrapped in a coroutine that never suspends, because the runner awaits a task.
    LoggerController::postInit();
    co_return;
}
}  // namespace

Bootstrap::Bootstrap(Options options, BootstrapSteps steps)
    : options_(std::move(options)), steps_(std::move(steps)) {}

Bootstrap::~Bootstrap() = default;

void Bootstrap::installErrorHandlers() {
    UncaughtErrorHandler::set(
        [](const AnyError& error, const QString&) { logPlatformError(error); });
}

void Bootstrap::logFrameworkError(const QString& text) {
    // Only a text is at hand here, so it is wrapped as an error of the general kind.
    appLogger().error(QStringLiteral("Qt Quick error: ") + text,
                      AnyError::of(ErrorKind::other, text));
}

void Bootstrap::logPlatformError(const AnyError& error) {
    appLogger().error(QStringLiteral("Event loop error: ") + error.text, error, error.stackTrace);
}

QCoro::Task<void> Bootstrap::run() {
    // The flag is set before the first suspension, so a second call is refused even while the
    // first is still waiting. Nothing here clears it, so a failed run cannot be repeated on the
    // same object.
    if (started_) {
        throw std::logic_error("start-up runs once");
    }
    started_ = true;
    TimerScheduler& scheduler =
        options_.scheduler != nullptr ? *options_.scheduler : TimerScheduler::system();
    BootstrapStepRunner runner(scheduler, options_.clock);
    const Logger& log = BootstrapStepRunner::logger();

    // Console logging at every level, and the routing of uncaught errors.
    LoggerController::preInit();
    installErrorHandlers();

    const auto startedAt = runner.now();
    // The list is built in layers: the environment, then the feature bindings, then the options,
    // through which AppSession passes the plug-in registry.
    std::vector<Override> overrides{environmentProvider.overrideWithValue(Environment::prod)};
    // The options' overrides come last and win over the bindings.
    for (auto& binding : featureBindings()) {
        overrides.push_back(std::move(binding));
    }
    for (auto& override : options_.overrides) {
        // Copied where the bindings are moved, so options_ keeps its own list.
        overrides.push_back(override);
    }
    container_ = std::make_unique<ProviderContainer>(std::move(overrides),
                                                     std::vector<ProviderObserver*>{&observer_});
    // The steps get this plain pointer; container_ stays the owner.
    ProviderContainer* container = container_.get();
    const BootstrapSteps& steps = steps_;

    co_await runner.init<void>(QStringLiteral("directories"), bound(steps.directories, container));
    // The path of the log file is read from the container only once the directories step has
    // finished.
    LoggerController::init(container->read(logPathResolverProvider).appFile());

    co_await runner.init<void>(QStringLiteral("app info"), bound(steps.appInfo, container));
    co_await runner.init<void>(QStringLiteral("preferences"), bound(steps.preferences, container));

    // Asked after the preferences step and awaited without the runner, since it yields a value;
    // when that is false, the analytics step does not run at all.
    const bool analyticsEnabled = co_await steps.analyticsEnabled(container);
    if (analyticsEnabled) {
        co_await runner.init<void>(QStringLiteral("analytics"), bound(steps.analytics, container));
    }

    co_await runner.init<void>(QStringLiteral("preferences migration"),
                               bound(steps.preferencesMigration, container));
    co_await runner.init<void>(QStringLiteral("window controller"),
                               bound(steps.windowController, container));

    // Read after the migration step, so what that step leaves in the preferences is what counts.
    const bool silentStart = container->read(WindowPreferences::silentStart);
    log.debug(QStringLiteral("silent start [%1]")
                  .arg(silentStart ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
    if (silentStart) {
        log.debug(QStringLiteral("silent start, remain hidden accessible via tray"));
    } else {
        // The window is shown before the remaining steps, so a later one can fail with it already
        // on screen; AppSession::onStartUpFailed() tells the two cases apart.
        co_await steps.showWindow(container);
    }

    co_await runner.init<void>(QStringLiteral("auto start service"),
                               bound(steps.autoStart, container));
    co_await runner.init<void>(QStringLiteral("logs repository"),
                               bound(steps.logsRepository, container));
    // The step emptied app.log: what went wrong before it is written again.
    LoggerController::restoreEarlyLines();
    co_await runner.init<void>(QStringLiteral("logger controller"), postInitLoggerController);

    // Logged after the logs repository step, which empties app.log, so the line is not lost with
    // the earlier ones. Without a value the line is left out.
    const auto appInfo = container->read(appInfoProvider).value();
    if (appInfo) {
        log.info(appInfo->format());
    }

    co_await runner.init<void>(QStringLiteral("profile repository"),
                               bound(steps.profileRepository, container));
    co_await runner.init<void>(QStringLiteral("translations"),
                               bound(steps.translations, container));
    co_await runner.safeInit<void>(QStringLiteral("active profile"),
                                   bound(steps.activeProfile, container));
    co_await runner.init<void>(QStringLiteral("tavrin-core"), bound(steps.tavrinCore, container));
    co_await runner.safeInit<void>(QStringLiteral("system tray"),
                                   bound(steps.systemTray, container));

    // Covers the container and the steps but not the mounting: a start at 1000 and an end at 2350
    // log 1350.
    log.info(QStringLiteral("bootstrap took [%1ms]").arg((runner.now() - startedAt).count()));

    // Without a callback nothing is mounted, yet mounted_ is still set; a callback that throws
    // leaves it as it was.
    if (options_.mountRoot) {
        options_.mountRoot(*container);
    }
    mounted_ = true;
}

}  // namespace velqor
