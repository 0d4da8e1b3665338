/*
 * Runs the auto-start notifier in a real provider container, over a fake desktop platform and a
 * timer scheduler that moves when told to. A test first sets what the fake host should report,
 * then calls start(), which builds the container and waits for the first read. After that it
 * switches auto start or advances the clock. Results are checked in the published value, the calls
 * made to the host, the stored intent and the log.
 */
#include <gtest/gtest.h>

#include "core/app_info/EnvironmentProvider.h"
#include "core/error/UncaughtErrorHandler.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/auto_start/notifier/AutoStartNotifierProvider.h"
#include "support/EventLoop.h"
#include "support/FakeDesktopPlatform.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"
#include "support/RunTask.h"

using namespace velqor;
using namespace std::chrono_literals;
using velqor::testing::runTask;

namespace {

// The container is declared last so that it is destroyed first: it holds a pointer to the
// scheduler and an override made from the platform.
struct AutoStartFixture {
    velqor::testing::FakeDesktopPlatform platform;
    velqor::testing::FakeTimerScheduler scheduler;
    std::unique_ptr<ProviderContainer> container;

    // Building the container here and not in a constructor lets a test prepare the host before the
    // first read. The preferences store is awaited first, so it is ready when the notifier starts.
    AutoStartStatus start() {
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{platform.override(),
                                  environmentProvider.overrideWithValue(Environment::prod)},
            std::vector<ProviderObserver*>{}, &scheduler);
        runTask(container->future(preferencesStoreProvider));
        return runTask(container->future(autoStartNotifierProvider));
    }
    AutoStartNotifier& notifier() { return container->notifier(autoStartNotifierProvider); }
    // Reads the current state without waiting and dereferences its value, so it may be used just
    // after start() has delivered one.
    bool published() { return container->read(autoStartNotifierProvider).value()->enabled; }
    QStringList& calls() { return platform.host.calls; }
};

}  // namespace

TEST(AutoStartNotifier, ReadsTheRegistrationAtStart) {
    for (const bool registered : {true, false}) {
        AutoStartFixture f;
        f.platform.host.registered = registered;
        velqor::testing::LogCapture capture;
        EXPECT_EQ(f.start().enabled, registered);
        EXPECT_EQ(capture
                      .linesWith(registered ? "[AutoStartNotifier] auto start is [Enabled]"
                                            : "[AutoStartNotifier] auto start is [Disabled]")
                      .size(),
                  1);
    }
}

TEST(AutoStartNotifier, AnAbsentAnswerAtStartGivesDisabledAndAWarning) {
    AutoStartFixture f;
    f.platform.host.registered = true;
    // An EncodableValue without content stands for a null answer from the host. The registration
    // is set to true, so a result of disabled can come from the failed read alone.
    f.platform.host.isEnabledAnswer = platform::EncodableValue();
    velqor::testing::LogCapture capture;
    EXPECT_EQ(f.start(), AutoStartStatus::disabled());
    EXPECT_EQ(capture.linesWith("[AutoStartNotifier] auto start read failed").size(), 1);
    EXPECT_EQ(capture.linesWith("auto start is [Disabled]").size(), 1);
}

TEST(AutoStartNotifier, SwitchesOnlyWhenNeededAndStoresTheIntent) {
    AutoStartFixture f;
    f.platform.host.registered = true;
    f.start();
    // Drops the calls made by start(), so that the list below holds those of enable() alone.
    f.calls().clear();
    runTask(f.notifier().enable());
    // Auto start is already on, so there is a query before and a query after, but no set call
    // between them. The intent is stored all the same.
    EXPECT_EQ(f.calls(), QStringList({"launchAtStartupIsEnabled", "launchAtStartupIsEnabled"}));
    EXPECT_TRUE(f.published());
    EXPECT_EQ(f.platform.plain->values.value("auto_start_intent"),
              platform::PreferenceValue(QStringLiteral("enabled")));

    runTask(f.notifier().disable());
    EXPECT_FALSE(f.published());
    EXPECT_FALSE(f.platform.host.registered);
    EXPECT_EQ(f.platform.plain->values.value("auto_start_intent"),
              platform::PreferenceValue(QStringLiteral("disabled")));

    f.calls().clear();
    runTask(f.notifier().disable());
    EXPECT_EQ(f.calls(), QStringList({"launchAtStartupIsEnabled", "launchAtStartupIsEnabled"}));
    EXPECT_FALSE(f.published());
}

TEST(AutoStartNotifier, ARefusedChangeIsLoggedAndWhatTheSystemSaysIsPublished) {
    AutoStartFixture f;
    // The host accepts the change without an error but does not carry it out. The read-back is
    // what reveals this, so enable() finishes normally and publishes false.
    f.platform.host.refuseChanges = true;
    f.start();
    velqor::testing::LogCapture capture;
    runTask(f.notifier().enable());
    EXPECT_EQ(capture.linesWith("auto start enable did not take effect; diagnostics: []").size(),
              1);
    EXPECT_FALSE(f.published());
}

TEST(AutoStartNotifier, AFailedSwitchThrowsAfterStoringTheIntentAndKeepsTheValue) {
    AutoStartFixture f;
    f.start();
    // Set after start(), so the first read succeeds and publishes false; the query inside enable()
    // is the one that fails. The intent is already stored by then.
    f.platform.host.isEnabledAnswer = platform::EncodableValue();
    EXPECT_ANY_THROW(runTask(f.notifier().enable()));
    EXPECT_EQ(f.platform.plain->values.value("auto_start_intent"),
              platform::PreferenceValue(QStringLiteral("enabled")));
    EXPECT_FALSE(f.published());
}

TEST(AutoStartNotifier, RereadsEvery900s) {
    AutoStartFixture f;
    f.platform.host.registered = true;
    f.start();
    f.platform.host.registered = false;  // removed in the system's settings
    // 899 s and then 1 s more pin the interval to exactly 900 s. Events are drained in between so
    // that a read made too early would have shown its effect.
    f.scheduler.advance(899s);
    velqor::testing::drainEvents();
    EXPECT_TRUE(f.published());
    f.scheduler.advance(1s);
    // The tick only begins a read; its answer arrives through the event loop, so the new value has
    // to be waited for.
    ASSERT_TRUE(velqor::testing::processEventsUntil([&] { return !f.published(); }));

    // A failed read at a tick goes to the uncaught-error handler; the value stays.
    QStringList uncaught;
    UncaughtErrorHandler::set(
        [&uncaught](const AnyError& error, const QString&) { uncaught << error.text; });
    // The host is registered again while its answer is missing, so a value that stays false shows
    // that the failed read published nothing.
    f.platform.host.registered = true;
    f.platform.host.isEnabledAnswer = platform::EncodableValue();
    f.scheduler.advance(900s);
    ASSERT_TRUE(velqor::testing::processEventsUntil([&] { return !uncaught.isEmpty(); }));
    EXPECT_FALSE(f.published());
    // The handler refers to the local list, so it has to be removed before the test ends.
    UncaughtErrorHandler::set({});

    // With the forced answer gone the fake reports its registration again. The next tick then
    // publishes true, so a failed read does not end the periodic reading.
    f.platform.host.isEnabledAnswer.reset();
    f.scheduler.advance(900s);
    ASSERT_TRUE(velqor::testing::processEventsUntil([&] { return f.published(); }));
}
