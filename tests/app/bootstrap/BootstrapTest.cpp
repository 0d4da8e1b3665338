/*
 * Runs the whole start-up sequence over a fake desktop and judges it by its console lines, its
 * mount count and the state it leaves in the provider container. Each test first adjusts the
 * fixture's stored preferences or steps, then makes the Bootstrap, and in most cases captures the
 * log before running it. The cases cover the full order of steps, optional steps, hidden start,
 * tolerant and mandatory failures, a failed preferences migration and the route of uncaught
 * errors. Time comes from a fake scheduler, so durations are 0ms unless a test advances it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

#include "bootstrap/Bootstrap.h"
#include "core/async/Completer.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/error/UncaughtErrorHandler.h"
#include "core/logger/LoggerController.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "support/EventLoop.h"
#include "support/FakeDesktopPlatform.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"
#include "support/RunTask.h"

using namespace velqor;
using namespace std::chrono_literals;
using velqor::testing::runTask;

namespace {

// The start-up sequence with the application's own steps over a desktop made
// of fakes; only the core set-up is replaced (it would load the proxy core).
struct BootstrapFixture {
    velqor::testing::FakeDesktopPlatform platform;
    velqor::testing::FakeTimerScheduler scheduler;
    // Copied into each Bootstrap by make(), so a test has to replace a step before it calls
    // make().
    BootstrapSteps steps = BootstrapSteps::standard();
    int mounts = 0;

    BootstrapFixture() {
        steps.tavrinCore = [](ProviderContainer*) -> QCoro::Task<void> { co_return; };
    }
    // The log set-up is process-wide and the run changes it, so it is put back even when an
    // assertion ends the test early.
    ~BootstrapFixture() { LoggerController::preInit(); }

    // The options point into this fixture (scheduler, clock, mount counter), so the fixture must
    // outlive the Bootstrap. The tests declare it first, which destroys it last.
    std::unique_ptr<Bootstrap> make() {
        Bootstrap::Options options;
        options.overrides.push_back(platform.override());
        options.scheduler = &scheduler;
        options.clock = [this] { return scheduler.now(); };
        // Counts instead of building a view, so tests can tell mounting once from not mounting at
        // all.
        options.mountRoot = [this](ProviderContainer&) { ++mounts; };
        return std::make_unique<Bootstrap>(std::move(options), steps);
    }
};

// The messages of the "bootstrap" logger on the console, in order.
QStringList bootstrapLines(const velqor::testing::LogCapture& capture) {
    QStringList result;
    const QString marker = QStringLiteral("[bootstrap] ");
    for (const auto& line : capture.lines()) {
        // Whatever precedes the marker is dropped: a line ending in "[bootstrap] initializing [app
        // info]" gives "initializing [app info]". Lines of other loggers have no marker and are
        // skipped.
        const auto at = line.indexOf(marker);
        if (at >= 0) {
            result << line.mid(at + marker.size());
        }
    }
    return result;
}

// Keeps only the lines that announce a step, so the order of steps can be compared without the
// debug, banner and result lines between them.
QStringList initializingLines(const QStringList& lines) {
    QStringList result;
    for (const auto& line : lines) {
        if (line.startsWith(QLatin1String("initializing ["))) {
            result << line;
        }
    }
    return result;
}

// Stays suspended until the caller completes the completer. Taking it by value keeps a copy in the
// coroutine for that whole time.
QCoro::Task<void> never(Completer<void> completer) {
    co_await completer.future();
}

}  // namespace

// Also checks what the run leaves behind: window state, directories, profile state and the log
// file.
TEST(Bootstrap, RunsEveryStepInOrderLogsTheBannerAndMounts) {
    BootstrapFixture f;
    auto bootstrap = f.make();
    velqor::testing::LogCapture capture;
    runTask(bootstrap->run());
    const QStringList lines = bootstrapLines(capture);

    EXPECT_EQ(
        initializingLines(lines),
        QStringList({"initializing [directories]", "initializing [app info]",
                     "initializing [preferences]", "initializing [analytics]",
                     "initializing [preferences migration]", "initializing [window controller]",
                     "initializing [auto start service]", "initializing [logs repository]",
                     "initializing [logger controller]", "initializing [profile repository]",
                     "initializing [translations]", "initializing [active profile]",
                     "initializing [tavrin-core]", "initializing [system tray]"}));
    // Debug lines are printed up to the step "logger controller", not after.
    EXPECT_TRUE(lines.contains("[directories] initialized in 0ms"));
    EXPECT_TRUE(lines.contains("silent start [Disabled]"));
    EXPECT_FALSE(lines.contains("[translations] initialized in 0ms"));
    // A missing banner gives index -1, which fails the first comparison below, so no separate
    // check for its presence is needed.
    const auto banner = lines.indexOf(QRegularExpression("^Velqor v.*"));
    EXPECT_GT(banner, lines.indexOf("initializing [logger controller]"));
    EXPECT_LT(banner, lines.indexOf("initializing [profile repository]"));
    // The fake clock is not advanced here, so the total is exactly 0ms, and this line must be the
    // last one logged.
    EXPECT_EQ(lines.last(), "bootstrap took [0ms]");
    EXPECT_EQ(f.mounts, 1);
    EXPECT_TRUE(bootstrap->mounted());

    // The window was restored and shown without the focus.
    EXPECT_TRUE(f.platform.window->visible);
    EXPECT_FALSE(f.platform.window->focused);
    // Start-up reaches the configs directory and the log files.
    const auto directories = bootstrap->container()->read(appDirectoriesProvider).value();
    ASSERT_TRUE(directories.has_value());
    EXPECT_TRUE(QDir(directories->workingDir).exists("configs"));
    // The profile steps ran on the real holders: the repository is ready and
    // the active profile (none yet) has been read from the database.
    EXPECT_TRUE(bootstrap->container()->read(profileRepositoryProvider).hasValue());
    const auto active = bootstrap->container()->read(activeProfileProvider);
    ASSERT_TRUE(active.isData());
    // There are two layers here: the outer value says the read has finished, the inner one is
    // empty because no profile is active.
    EXPECT_EQ(*active.value(), std::nullopt);
    QFile appLog(QDir(directories->workingDir).filePath("app.log"));
    ASSERT_TRUE(appLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(appLog.readAll()).contains("bootstrap took [0ms]"));
}

TEST(Bootstrap, WithErrorReportingOffThereIsNoAnalyticsStep) {
    BootstrapFixture f;
    // Has to be in the store before the run, which decides from it whether the step takes place.
    f.platform.plain->values.insert("enable_analytics", false);
    auto bootstrap = f.make();
    velqor::testing::LogCapture capture;
    runTask(bootstrap->run());
    const auto lines = bootstrapLines(capture);
    EXPECT_FALSE(lines.contains("initializing [analytics]"));
    // The step after the left-out one still runs.
    EXPECT_TRUE(lines.contains("initializing [preferences migration]"));
    EXPECT_EQ(f.mounts, 1);
}

TEST(Bootstrap, SilentStartKeepsTheWindowHiddenAndStillSetsUpEverything) {
    BootstrapFixture f;
    f.platform.plain->values.insert("silent_start", true);
    auto bootstrap = f.make();
    velqor::testing::LogCapture capture;
    runTask(bootstrap->run());
    const auto lines = bootstrapLines(capture);
    EXPECT_TRUE(lines.contains("silent start [Enabled]"));
    EXPECT_TRUE(lines.contains("silent start, remain hidden accessible via tray"));
    // The call list is checked besides the flag, because a window shown briefly and hidden again
    // would also end up not visible.
    EXPECT_FALSE(f.platform.window->calls.contains("show"));
    EXPECT_FALSE(f.platform.window->visible);
    EXPECT_TRUE(lines.contains("initializing [system tray]"));
    EXPECT_EQ(f.mounts, 1);
}

TEST(Bootstrap, ANeverFinishingTolerantStepIsLeftAfter1000ms) {
    BootstrapFixture f;
    Completer<void> pending;
    // Only this step is held back; the steps before and after it stay the standard ones.
    f.steps.activeProfile = [pending](ProviderContainer*) { return never(pending); };
    auto bootstrap = f.make();
    velqor::testing::LogCapture capture;
    // Kept as a task and not awaited yet: the test has to move the fake time while the run is
    // waiting inside the step.
    auto run = bootstrap->run();
    // The earlier steps need real event-loop turns, so the test waits for the step's start line
    // before touching the fake clock. Advancing sooner would spend the time before the limit has
    // begun to count.
    ASSERT_TRUE(velqor::testing::processEventsUntil(
        [&] { return bootstrapLines(capture).contains("initializing [active profile]"); }));
    // Gives a wrongly continuing run the chance to start the next step, so that the check below
    // means something.
    velqor::testing::drainEvents();
    EXPECT_FALSE(bootstrapLines(capture).contains("initializing [tavrin-core]"));
    // At 999ms the run must still be waiting; the 1ms further down reaches the limit of 1000ms and
    // lets it go on.
    f.scheduler.advance(999ms);
    velqor::testing::drainEvents();
    EXPECT_FALSE(bootstrapLines(capture).contains("initializing [tavrin-core]"));
    f.scheduler.advance(1ms);
    runTask(std::move(run));
    const auto lines = bootstrapLines(capture);
    EXPECT_TRUE(
        lines.contains("[active profile] not ready after 1000ms, continuing without waiting"));
    EXPECT_TRUE(lines.contains("initializing [system tray]"));
    // The total is the time spent waiting: 999ms and 1ms on the fake clock, with the other steps
    // taking none.
    EXPECT_EQ(lines.last(), "bootstrap took [1000ms]");
    EXPECT_EQ(f.mounts, 1);
    // Lets the coroutine that was left behind finish instead of staying suspended past the test.
    pending.complete();
}

TEST(Bootstrap, AFailingTolerantStepIsLoggedAndStartUpGoesOn) {
    BootstrapFixture f;
    // The trailing co_return makes the lambda a coroutine, so the exception reaches the runner
    // through the task.
    f.steps.systemTray = [](ProviderContainer*) -> QCoro::Task<void> {
        throw std::runtime_error("no tray");
        co_return;
    };
    auto bootstrap = f.make();
    velqor::testing::LogCapture capture;
    runTask(bootstrap->run());
    EXPECT_TRUE(bootstrapLines(capture).contains("[system tray] error initializing"));
    EXPECT_EQ(f.mounts, 1);
}

TEST(Bootstrap, AFailingMandatoryStepStopsStartUpAndMountsNothing) {
    BootstrapFixture f;
    // In contrast to the system tray step, an exception here must come out of run() itself.
    f.steps.profileRepository = [](ProviderContainer*) -> QCoro::Task<void> {
        throw std::runtime_error("disk full");
        co_return;
    };
    // Written by the replaced step through a reference, so it is declared before the Bootstrap
    // that holds that step.
    bool laterStepRan = false;
    f.steps.translations = [&laterStepRan](ProviderContainer*) -> QCoro::Task<void> {
        laterStepRan = true;
        co_return;
    };
    auto bootstrap = f.make();
    velqor::testing::LogCapture capture;
    EXPECT_THROW(runTask(bootstrap->run()), std::runtime_error);
    const auto lines = bootstrapLines(capture);
    EXPECT_TRUE(lines.contains("[profile repository] error initializing"));
    EXPECT_FALSE(lines.contains("initializing [translations]"));
    // The flag shows that the step's body did not run, which a missing log line alone would not
    // prove.
    EXPECT_FALSE(laterStepRan);
    // The lines are joined because contains() on a list compares whole entries, and this looks for
    // a part of one, whatever the duration.
    EXPECT_FALSE(lines.join('\n').contains("bootstrap took"));
    EXPECT_EQ(f.mounts, 0);
    EXPECT_FALSE(bootstrap->mounted());
}

TEST(Bootstrap, AFailedMigrationClearsThePreferencesAndStartUpGoesOn) {
    BootstrapFixture f;
    // A version that cannot be read as a number makes the migration fail. The silent start stored
    // next to it is the witness: if it were still in force afterwards, the store would not have
    // been cleared.
    f.platform.plain->values.insert("preferences_version", QStringLiteral("not a number"));
    f.platform.plain->values.insert("silent_start", true);
    auto bootstrap = f.make();
    velqor::testing::LogCapture capture;
    runTask(bootstrap->run());
    const auto lines = bootstrapLines(capture);
    EXPECT_TRUE(lines.contains("preferences migration failed"));
    EXPECT_TRUE(lines.contains("clearing preferences"));
    // The cleared store reads every default: no silent start any more.
    EXPECT_TRUE(lines.contains("silent start [Disabled]"));
    EXPECT_EQ(f.mounts, 1);

    // Why and where the old preferences went survives the emptying of
    // app.log by the logs step, and a toast names the kept copy.
    const auto directories = bootstrap->container()->read(appDirectoriesProvider).value();
    ASSERT_TRUE(directories);
    QFile appLog(QDir(directories->workingDir).filePath("app.log"));
    ASSERT_TRUE(appLog.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(appLog.readAll());
    EXPECT_TRUE(logged.contains("preferences migration error: ")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("kept the preferences as [memory.before-reset]"))
        << logged.toStdString();
    // Being logged before the final line shows that the message was written during the run and not
    // after it.
    EXPECT_LT(logged.indexOf("kept the preferences as"), logged.indexOf("bootstrap took"));
    QStringList toasts;
    for (const auto& toast :
         bootstrap->container()->read(inAppNotificationControllerProvider)->takeHeld()) {
        toasts << toast.message;
    }
    // Compares the whole list, so a second toast would fail the test as well as a wrong text.
    EXPECT_EQ(toasts, QStringList{"Your settings could not be read, so the defaults are used. The "
                                  "old settings are kept at memory.before-reset"});
}

TEST(Bootstrap, UncaughtErrorsGoToTheAppLogger) {
    BootstrapFixture f;
    auto bootstrap = f.make();
    runTask(bootstrap->run());
    // Created after the run, so that only what the two reports below log is captured.
    velqor::testing::LogCapture capture;
    // Handed to the handler directly; nothing has to be thrown through the event loop.
    UncaughtErrorHandler::report(std::make_exception_ptr(std::runtime_error("lost")), "test");
    Bootstrap::logFrameworkError("Main.qml:3: oops");
    EXPECT_EQ(capture.linesWith("[app] Event loop error: lost").size(), 1);
    EXPECT_EQ(capture.linesWith("[app] Qt Quick error: Main.qml:3: oops").size(), 1);
    // The handler is process-wide, so it is emptied here and does not carry over into later tests.
    UncaughtErrorHandler::set({});
}
