/*
 * Runs the window notifier and the window wrapper on a fake desktop and compares the platform
 * calls, logged as text, at start, save, toggle, close and quit. Stored values and displays must
 * be set before the fixture starts, because the notifier uses them while its provider is built.
 * Quit time limits run on a fake scheduler that the test moves forward, so no real seconds pass.
 * Without a wrapper the notifier answers close requests itself by hiding the window; a wrapper
 * takes them over for as long as it lives.
 */
#include <gtest/gtest.h>

#include "core/async/Completer.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/window/data/WindowPreferences.h"
#include "features/window/notifier/WindowClosingPresenterProvider.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "features/window/notifier/WindowQuitActionsProvider.h"
#include "features/window/widget/WindowWrapper.h"
#include "support/EventLoop.h"
#include "support/FakeDesktopPlatform.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"
#include "support/RunTask.h"

using namespace velqor;
using namespace std::chrono_literals;
using velqor::testing::runTask;

namespace {

// The container is declared last and so destroyed first, while the platform and scheduler it uses
// still exist. It is null until start has run, so notifier must not be called earlier.
struct WindowFixture {
    velqor::testing::FakeDesktopPlatform platform;
    velqor::testing::FakeTimerScheduler scheduler;
    // Nothing to stop at quit: no connection, and no tunnel helper is asked.
    std::vector<Override> extra{windowQuitActionsProvider.overrideWithValue(WindowQuitActions{})};
    std::unique_ptr<ProviderContainer> container;

    // Builds the container from the platform override followed by extra, then waits for the
    // preferences and after them for the notifier. On return the start-up calls are in the log,
    // and later changes to extra have no effect.
    ProviderContainer& start() {
        std::vector<Override> overrides{platform.override()};
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        // Passing the scheduler puts the container's timers on fake time, which the quit test
        // depends on.
        container = std::make_unique<ProviderContainer>(
            std::move(overrides), std::vector<ProviderObserver*>{}, &scheduler);
        runTask(container->future(preferencesStoreProvider));
        runTask(container->future(windowNotifierProvider));
        return *container;
    }
    WindowNotifier& notifier() { return container->notifier(windowNotifierProvider); }
    QStringList& calls() { return platform.window->calls; }
};

// The completer is taken by value so that the coroutine frame owns a copy; a reference could
// dangle once the calling lambda has returned. Copies share their state, so completing the test's
// own object ends this wait.
QCoro::Task<void> waitFor(Completer<void> completer) {
    co_await completer.future();
}

}  // namespace

TEST(WindowNotifier, FirstRunOpensCentredAtTheDefaultSizeWithoutFocus) {
    WindowFixture f;
    f.start();
    // Closing is intercepted before the window becomes visible. The list has no "focus" entry,
    // which is how the test sees that the window opens without taking focus.
    EXPECT_EQ(f.calls(),
              QStringList({"ensureInitialized", "preventClose true",
                           "ready 868x668 center min 368x568", "show", "skipTaskbar false"}));
    EXPECT_TRUE(f.platform.window->visible);
}

TEST(WindowNotifier, RestoresAUsablePlaceThenMaximises) {
    WindowFixture f;
    f.platform.plain->values.insert("window_size", QStringLiteral("1000.0,700.0"));
    // Ten pixels outside the display still count as usable, so -10,-10 is restored and the ready
    // line has no "center". The position is set before maximising.
    f.platform.plain->values.insert("window_position", QStringLiteral("-10.0,-10.0"));
    f.platform.plain->values.insert("window_maximized", true);
    f.start();
    EXPECT_EQ(f.calls(),
              QStringList({"ensureInitialized", "preventClose true", "ready 1000x700 min 368x568",
                           "setPosition -10,-10", "maximize", "show", "skipTaskbar false"}));
}

TEST(WindowNotifier, AnUnusableOrUnreadablePlaceIsCentred) {
    // Size and position fall back separately. An unreadable size gives the default 868x668 but
    // keeps the place 100,100, so "center" is missing there. A readable size is kept even if the
    // place is not: 3000x668 is opened centred.
    const struct {
        QString size;
        QString position;
        QString ready;
    } cases[] = {
        {"868.0,668.0", "-11.0,0.0", "ready 868x668 center min 368x568"},  // 11 px outside
        {"868.0,668.0", "garbage", "ready 868x668 center min 368x568"},    // unreadable position
        {"wide,tall", "100.0,100.0", "ready 868x668 min 368x568"},         // unreadable size
        {"3000.0,668.0", "0.0,0.0", "ready 3000x668 center min 368x568"},  // wider than the display
    };
    for (const auto& c : cases) {
        WindowFixture f;
        f.platform.plain->values.insert("window_size", c.size);
        f.platform.plain->values.insert("window_position", c.position);
        f.start();
        // Entry 2 is the ready line, after ensureInitialized and preventClose. value gives an
        // empty string for a missing index, so a shorter log fails the comparison and does not
        // crash.
        EXPECT_EQ(f.calls().value(2), c.ready)
            << c.size.toStdString() << " " << c.position.toStdString();
    }
}

TEST(WindowNotifier, ADisplayWithoutVisibleAreaIsNeverUsed) {
    WindowFixture f;
    // Neither display has both parts of its visible area. If the missing position of the second
    // were read as 0,0, an 868x668 window at 0,0 would fit its 4000x4000 and be restored; the
    // centred start shows that it is skipped.
    f.platform.displays->displays = {
        platform::Display{"no size", QPointF(0, 0), std::nullopt},
        platform::Display{"no position", std::nullopt, QSizeF(4000, 4000)}};
    f.platform.plain->values.insert("window_position", QStringLiteral("0.0,0.0"));
    f.start();
    EXPECT_EQ(f.calls().value(2), "ready 868x668 center min 368x568");
}

TEST(WindowNotifier, SilentStartStaysHiddenOrMinimisesWithoutATray) {
    for (const bool tray : {true, false}) {
        WindowFixture f;
        f.platform.tray->available = tray;
        f.platform.plain->values.insert("silent_start", true);
        f.start();
        EXPECT_FALSE(f.calls().contains("show"));
        // Minimising is expected exactly when there is no tray: not in the first round, but in the
        // second. The window counts as not visible in both.
        EXPECT_EQ(f.calls().contains("minimize"), !tray);
        EXPECT_FALSE(f.platform.window->isVisible());
    }
}

TEST(WindowNotifier, SavesSizeAndPlaceOrOnlyTheMaximisedFlag) {
    WindowFixture f;
    auto& container = f.start();
    f.platform.window->size = QSizeF(900, 700);
    f.platform.window->position = QPointF(40, 50);
    runTask(f.notifier().saveWindowState());
    EXPECT_EQ(container.read(WindowPreferences::windowSize), QSizeF(900, 700));
    EXPECT_EQ(container.read(WindowPreferences::windowPosition), QPointF(40, 50));
    EXPECT_FALSE(container.read(WindowPreferences::windowMaximized));

    // While maximised, 1920x1080 at 0,0 is not a place worth restoring. Saving then updates the
    // flag alone, and 900x700 at 40,50 stays stored for when the window is no longer maximised.
    f.platform.window->maximized = true;
    f.platform.window->size = QSizeF(1920, 1080);
    f.platform.window->position = QPointF(0, 0);
    runTask(f.notifier().saveWindowState());
    EXPECT_TRUE(container.read(WindowPreferences::windowMaximized));
    EXPECT_EQ(container.read(WindowPreferences::windowSize), QSizeF(900, 700));
    EXPECT_EQ(container.read(WindowPreferences::windowPosition), QPointF(40, 50));
}

TEST(WindowNotifier, ShowOrHideTogglesAndHidingMinimisesWithoutATray) {
    WindowFixture f;
    f.start();
    f.calls().clear();
    runTask(f.notifier().showOrHide());
    EXPECT_EQ(f.calls(), QStringList({"hide", "skipTaskbar true"}));
    f.calls().clear();
    runTask(f.notifier().showOrHide());
    EXPECT_EQ(f.calls(), QStringList({"show", "focus", "skipTaskbar false"}));

    // The second toggle left the window shown, so this third one is a hide, which turns into a
    // single minimize when there is no tray.
    f.platform.tray->available = false;
    f.calls().clear();
    runTask(f.notifier().showOrHide());
    EXPECT_EQ(f.calls(), QStringList({"minimize"}));
}

TEST(WindowNotifier, QuitGoesOnAfter2sAnd5sWhenConnectionAndHelperHang) {
    Completer<void> connection;
    Completer<void> helper;
    WindowFixture f;
    // Neither completer is completed before the quit is over, so both actions hang and the time
    // limits alone can move it on. Assigning replaces the fixture's own override of the same
    // provider.
    f.extra = {windowQuitActionsProvider.overrideWithValue(
        WindowQuitActions{.abortConnection = [connection] { return waitFor(connection); },
                          .shutdownHelper = [helper] { return waitFor(helper); }})};
    f.start();
    velqor::testing::LogCapture capture;
    auto quit = f.notifier().exit();
    f.scheduler.advance(1999ms);
    // Pending events must run after the clock moves, so that the quit can resume and start its
    // next wait. The two limits follow each other: 1999 + 1 ms for the connection, then 4999 + 1
    // ms for the helper, 7000 ms in all.
    velqor::testing::drainEvents();
    EXPECT_TRUE(capture.linesWith("error aborting connection on quit").isEmpty());
    f.scheduler.advance(1ms);
    velqor::testing::drainEvents();
    EXPECT_EQ(capture.linesWith("[WindowNotifier] error aborting connection on quit").size(), 1);
    f.scheduler.advance(4999ms);
    velqor::testing::drainEvents();
    EXPECT_FALSE(f.platform.window->destroyed);
    f.scheduler.advance(1ms);
    runTask(std::move(quit));
    EXPECT_EQ(capture.linesWith("error stopping the tunnel helper on quit").size(), 1);
    EXPECT_EQ(f.platform.tray->destroyCalls, 1);
    EXPECT_TRUE(f.platform.window->destroyed);
    // The quit has stopped waiting for these two actions, but their coroutines are still
    // suspended; completing them lets both finish.
    connection.complete();
    helper.complete();
}

TEST(WindowNotifier, QuitWithNothingToStopDestroysAtOnce) {
    WindowFixture f;
    f.start();
    runTask(f.notifier().exit());
    EXPECT_EQ(f.calls().mid(f.calls().size() - 1), QStringList({"destroy"}));
    EXPECT_EQ(f.platform.tray->destroyCalls, 1);
}

TEST(WindowNotifier, CloseRequestsAreInterceptedBeforeTheWindowShowsAndHideItUntilAViewComes) {
    WindowFixture f;
    // With exit stored, a hide cannot come from the preference; it shows that the notifier does
    // not follow the stored action while there is no wrapper.
    f.platform.plain->values.insert("action_at_close", QStringLiteral("exit"));
    f.start();
    EXPECT_LT(f.calls().indexOf("preventClose true"), f.calls().indexOf("show"));
    f.calls().clear();
    // Start-up is still running: no root view, no wrapper.
    f.platform.window->emitEvent(&platform::WindowListener::onWindowClose);
    ASSERT_TRUE(velqor::testing::processEventsUntil([&] { return f.calls().contains("hide"); }));
    EXPECT_EQ(f.calls(), QStringList({"hide", "skipTaskbar true"}));
    EXPECT_FALSE(f.platform.window->destroyed);

    // Without a tray, the window is minimised instead: still reachable.
    f.platform.tray->available = false;
    f.calls().clear();
    f.platform.window->emitEvent(&platform::WindowListener::onWindowClose);
    ASSERT_TRUE(velqor::testing::processEventsUntil([&] { return !f.calls().isEmpty(); }));
    EXPECT_EQ(f.calls(), QStringList({"minimize"}));
}

TEST(WindowWrapper, TakesCloseRequestsOverAndGivesThemBackWhenItGoes) {
    WindowFixture f;
    f.platform.plain->values.insert("action_at_close", QStringLiteral("exit"));
    auto& container = f.start();
    {
        // The inner scope decides who answers: the wrapper follows the stored exit while it lives,
        // and its destruction returns close requests to the notifier.
        WindowWrapper wrapper(container, [] { return true; });
        f.calls().clear();
        f.platform.window->emitEvent(&platform::WindowListener::onWindowClose);
        ASSERT_TRUE(
            velqor::testing::processEventsUntil([&] { return f.platform.window->destroyed; }));
        EXPECT_FALSE(f.calls().contains("hide")) << "only the wrapper answers";
    }
    // Resetting the fake's flag lets the last check tell whether the second request destroyed the
    // window again. The same stored exit now leads to a hide.
    f.platform.window->destroyed = false;
    f.calls().clear();
    f.platform.window->emitEvent(&platform::WindowListener::onWindowClose);
    ASSERT_TRUE(velqor::testing::processEventsUntil([&] { return f.calls().contains("hide"); }));
    EXPECT_FALSE(f.platform.window->destroyed);
}

TEST(WindowWrapper, GeometryEventsSave) {
    WindowFixture f;
    auto& container = f.start();
    WindowWrapper wrapper(container, [] { return true; });
    wrapper.onFirstFrame();
    EXPECT_TRUE(f.platform.window->preventClose);

    // The fake window is changed before the event is sent, because the event carries no size and
    // the save reads it from the window.
    f.platform.window->size = QSizeF(700, 600);
    f.platform.window->emitEvent(&platform::WindowListener::onWindowResized);
    ASSERT_TRUE(velqor::testing::processEventsUntil(
        [&] { return container.read(WindowPreferences::windowSize) == QSizeF(700, 600); }));
    f.platform.window->maximized = true;
    f.platform.window->emitEvent(&platform::WindowListener::onWindowMaximize);
    ASSERT_TRUE(velqor::testing::processEventsUntil(
        [&] { return container.read(WindowPreferences::windowMaximized); }));
}

TEST(WindowWrapper, CloseFollowsTheActionAndHidesBeforeAnyContent) {
    // last is the final logged call. Hiding ends with "skipTaskbar true" and quitting with
    // "destroy", so one string is enough to tell them apart.
    const struct {
        QString action;
        bool content;
        QString last;
    } cases[] = {
        {"exit", false, "skipTaskbar true"},  // no content yet: hide whatever the action
        {"exit", true, "destroy"},
        {"hide", true, "skipTaskbar true"},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        f.platform.plain->values.insert("action_at_close", c.action);
        auto& container = f.start();
        WindowWrapper wrapper(container, [&c] { return c.content; });
        runTask(wrapper.handleClose());
        EXPECT_EQ(f.calls().last(), c.last) << c.action.toStdString() << " " << c.content;
    }
}

TEST(WindowWrapper, AskOpensOneClosingDialogAtATime) {
    // Both locals are declared before the fixture and outlive it, which matters for opened, as the
    // presenter holds a reference to it.
    Completer<void> dialogClosed;
    int opened = 0;
    WindowFixture f;
    f.extra.push_back(windowClosingPresenterProvider.overrideWithValue(
        WindowClosingPresenter([&opened, dialogClosed](ProviderContainer*) {
            ++opened;
            return waitFor(dialogClosed);
        })));
    auto& container = f.start();
    WindowWrapper wrapper(container, [] { return true; });
    // The task starts running when it is created and stops at the presenter's wait, so the dialog
    // already counts as shown on the next line, before anything awaits the task.
    auto first = wrapper.handleClose();
    EXPECT_TRUE(wrapper.closingDialogShown());
    runTask(wrapper.handleClose());  // while the dialog is open: nothing happens
    EXPECT_EQ(opened, 1);
    dialogClosed.complete();
    runTask(std::move(first));
    EXPECT_FALSE(wrapper.closingDialogShown());
    // The presenter ends without a choice having been made, and the window is left alone.
    EXPECT_FALSE(f.platform.window->destroyed);
}
