/*
 * Drives a RootView through fakes and checks what it logs, which services it calls, and the theme,
 * width class and window content it produces. The fixture owns a provider container and
 * hand-operated lifecycle, appearance and frame sources, so a test decides when a state is
 * reported or a frame ends. Events go in through those fakes, and results are read back from the
 * recorded log, the counters, the view or the container. Two tests build a container or frame
 * setup of their own, because they need stored preferences or a real hidden window. Tests that
 * change the locale finish by setting the process-wide QLocale back to C.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/logger/LogRoot.h"
#include "core/logger/LoggerController.h"
#include "core/notification/CustomToast.h"
#include "core/notification/InAppNotificationController.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/preferences/ThemePreferencesProvider.h"
#include "core/router/BreakpointProviders.h"
#include "core/state/ProviderContainer.h"
#include "features/app/data/CoreServiceInitProvider.h"
#include "features/app/notifier/AccountSessionLinkProvider.h"
#include "features/app/widget/RootView.h"
#include "support/EventLoop.h"
#include "support/FakeAppLifecycle.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeSystemAppearance.h"
#include "support/FakeTimerScheduler.h"
#include "support/FindObject.h"
#include "support/ManualFrameScheduler.h"
#include "support/QuietProfilesUpdate.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

// Counts how often the view asks for core initialisation. The coroutine never suspends, so the
// counter is already up when the lifecycle report that caused it returns, and tests can read it
// without running the event loop.
class CountingCoreInit : public CoreServiceInit {
  public:
    QCoro::Task<void> init() override {
        ++calls;
        co_return;
    }
    int calls = 0;
};

// Keeps the error handler it is given, so a test can raise a session error by calling it. An empty
// handler means that nobody is listening.
class FakeSessionLink : public AccountSessionLink {
  public:
    void recheckOnForeground() override { ++rechecks; }
    Subscription listenErrors(std::function<void(const AnyError&)> onError) override {
        // The parameter hides the member of the same name, so this-> is needed to store the
        // handler.
        this->onError = std::move(onError);
        // Ending the subscription clears the handler, which makes the end visible to a test. The
        // callback holds a bare pointer to this fake, so the fake has to outlive the subscription.
        return Subscription([this] { this->onError = {}; });
    }
    int rechecks = 0;
    std::function<void(const AnyError&)> onError;
};

class RootViewTest : public ::testing::Test {
  protected:
    RootViewTest() {
        // Installed before any view exists, so the lines of the first build are recorded too. The
        // inactive state set next keeps start() from resuming, which leaves both call counters at
        // zero until a test reports resumed.
        LogRoot::configure(LoggerLevel::all, log);
        lifecycle.setInitial(AppLifecycleState::inactive);
    }
    // Later tests of the same process read the console log again.
    ~RootViewTest() override { LoggerController::preInit(); }

    // The messages logged on "App" at `level`, in order.
    QStringList appLines(LoggerLevel level = LoggerLevel::info) const {
        // Matches the level exactly, not "this level or higher": a warning on "App" does not show
        // up in the default info list.
        QStringList lines;
        for (const auto& record : log->records) {
            if (record.loggerName == QStringLiteral("App") && record.level == level) {
                lines << record.message;
            }
        }
        return lines;
    }

    // Builds a view on the fixture's fakes, not yet started. introCompleted decides whether the
    // given steps are used: without it they are dropped, and a routine that reports the intro as
    // done takes their place, so tests about other things see no first-run work.
    std::unique_ptr<RootView> makeView(FirstRunRoutine::Steps steps = {}) {
        RootView::Services services{container, appearance, lifecycle, &frames};
        // The fixture's container has no preferences store loaded, so the view is told not to
        // follow it. Theme and locale then change only through setThemeMode and setLocale.
        services.followPreferences = false;
        if (steps.introCompleted) {
            services.firstRunSteps = [steps] { return steps; };
        } else {
            services.firstRunSteps = [] {
                FirstRunRoutine::Steps done;
                done.introCompleted = [] { return true; };
                return done;
            };
        }
        return std::make_unique<RootView>(std::move(services));
    }

    // The order of these members matters. The overrides below copy core and session, and the
    // container takes the address of scheduler, so all three come first; members are destroyed in
    // reverse, so the scheduler also outlives the container.
    std::shared_ptr<testing::RecordingLogPrinter> log =
        std::make_shared<testing::RecordingLogPrinter>();
    std::shared_ptr<CountingCoreInit> core = std::make_shared<CountingCoreInit>();
    std::shared_ptr<FakeSessionLink> session = std::make_shared<FakeSessionLink>();
    testing::FakeTimerScheduler scheduler;
    ProviderContainer container{{coreServiceInitProvider.overrideWithValue(core),
                                 accountSessionLinkProvider.overrideWithValue(session)},
                                {},
                                &scheduler};
    // The view reacts to later changes of these fakes, so it works on these very objects. A view
    // made in a test body is destroyed before the fixture and never outlives them.
    testing::FakeSystemAppearance appearance;
    testing::FakeAppLifecycle lifecycle;
    testing::ManualFrameScheduler frames;
};

// Each change of state logs a heading and the state's name, and each change to resumed also starts
// core initialisation and a session recheck.
TEST_F(RootViewTest, LogsTheLifecycleAndResumesOnEveryReturn) {
    auto view = makeView();
    view->start();
    view->start();  // the first build happens once
    EXPECT_EQ(appLines(), (QStringList{QStringLiteral("current app state"),
                                       QStringLiteral("AppLifecycleState.inactive")}));
    // The first build logged the inactive state but did not count it as a return to the
    // foreground.
    EXPECT_EQ(core->calls, 0);

    lifecycle.report(AppLifecycleState::resumed);
    lifecycle.report(AppLifecycleState::resumed);  // no change: nothing
    lifecycle.report(AppLifecycleState::hidden);
    lifecycle.report(AppLifecycleState::resumed);

    // The start and three of the four reports leave a pair of lines each. The repeated resumed
    // leaves none, so resumed is entered twice and both counters below stand at 2.
    EXPECT_EQ(
        appLines(),
        (QStringList{
            QStringLiteral("current app state"), QStringLiteral("AppLifecycleState.inactive"),
            QStringLiteral("current app state"), QStringLiteral("AppLifecycleState.resumed"),
            QStringLiteral("current app state"), QStringLiteral("AppLifecycleState.hidden"),
            QStringLiteral("current app state"), QStringLiteral("AppLifecycleState.resumed")}));
    EXPECT_EQ(core->calls, 2);
    EXPECT_EQ(session->rechecks, 2);
}

TEST_F(RootViewTest, AlreadyInTheForegroundResumesAtTheFirstBuild) {
    // Replaces the inactive state from the fixture's constructor. It has to come before start(),
    // which reads the state once for the first build and here treats it as a return.
    lifecycle.setInitial(AppLifecycleState::resumed);
    auto view = makeView();
    view->start();
    EXPECT_EQ(appLines(), (QStringList{QStringLiteral("current app state"),
                                       QStringLiteral("AppLifecycleState.resumed")}));
    EXPECT_EQ(core->calls, 1);
    EXPECT_EQ(session->rechecks, 1);
}

TEST_F(RootViewTest, NoReportedStateYetLogsNull) {
    // The platform may not have reported any state yet. The heading is still logged, with "null"
    // in place of a state name.
    lifecycle.setInitial(std::nullopt);
    auto view = makeView();
    view->start();
    EXPECT_EQ(appLines(),
              (QStringList{QStringLiteral("current app state"), QStringLiteral("null")}));
}

TEST_F(RootViewTest, AccountSessionErrorsAreLogged) {
    auto view = makeView();
    view->start();
    // Stops the test here if nothing listens, because calling an empty std::function throws.
    ASSERT_TRUE(session->onError);
    AnyError error = AnyError::of(ErrorKind::accountApi, QStringLiteral("session expired"));
    error.stackTrace = QStringLiteral("#0 start");
    session->onError(error);
    ASSERT_EQ(appLines(LoggerLevel::error), QStringList{QStringLiteral("account session failed")});
    // The failure is expected to be the newest record. Its message is a fixed text, while the
    // error text and the stack trace travel in fields of their own.
    const auto& record = log->records.back();
    ASSERT_TRUE(record.error.has_value());
    EXPECT_EQ(record.error->text, QStringLiteral("session expired"));
    EXPECT_EQ(record.stackTrace, QStringLiteral("#0 start"));
    // Destroys the view while the fake is still there to be looked at.
    view.reset();
    EXPECT_FALSE(session->onError);  // the subscription ends with the view
}

TEST_F(RootViewTest, FirstRunRoutine) {
    // One row for each path through the routine. In "choice throws" the selector runs once and
    // fails, a warning is logged, and the intro is completed all the same. In "intro already
    // completed" a selector is present but neither step runs.
    struct Case {
        const char* name;
        bool introCompleted;
        int selector;  // 0: none, 1: succeeds, 2: throws
        int expectedSelects;
        bool expectedCompleted;
        bool expectedWarning;
    };
    for (const auto& c : {Case{"intro already completed", true, 1, 0, false, false},
                          Case{"fresh installation", false, 1, 1, true, false},
                          Case{"choice throws", false, 2, 1, true, true},
                          Case{"no choice to make", false, 0, 0, true, false}}) {
        SCOPED_TRACE(c.name);
        // The rows share one recorder. Without this, the warning from "choice throws" would still
        // be there for the row after it, which expects none.
        log->records.clear();
        int selects = 0;
        bool completed = false;
        FirstRunRoutine::Steps steps;
        steps.introCompleted = [&c] { return c.introCompleted; };
        if (c.selector != 0) {
            // This local ends with the if block, long before the step runs, so the lambda copies
            // it. The counter belongs to the whole row and can be captured by reference.
            const bool fails = c.selector == 2;
            steps.autoSelectRegion = [&selects, fails]() -> QCoro::Task<void> {
                ++selects;
                if (fails) {
                    throw std::runtime_error("time zone unknown");
                }
                co_return;
            };
        }
        steps.completeIntro = [&completed]() -> QCoro::Task<void> {
            completed = true;
            co_return;
        };
        // Declared after the counters its steps write to, so it is destroyed before them.
        auto view = makeView(steps);
        view->start();
        EXPECT_EQ(selects, 0) << "runs only after the first frame";
        // Ending the frame releases the routine, and one turn of the event loop lets whatever it
        // queued finish before the checks.
        frames.endFrame();
        testing::processEventsFor(0);
        EXPECT_EQ(selects, c.expectedSelects);
        EXPECT_EQ(completed, c.expectedCompleted);
        const auto warnings = appLines(LoggerLevel::warning);
        EXPECT_EQ(warnings.contains(QStringLiteral("first-run region auto-select failed")),
                  c.expectedWarning);
        // The exception does not leave the routine. Its text arrives in the error field of the
        // warning, which is the last record of this row.
        if (c.selector == 2) {
            ASSERT_TRUE(log->records.back().error.has_value());
            EXPECT_TRUE(
                log->records.back().error->text.contains(QStringLiteral("time zone unknown")));
        }
        // A second frame must not find the routine still registered, so the count stays where it
        // was.
        frames.endFrame();
        EXPECT_EQ(selects, c.expectedSelects) << "runs once";
    }
}

// The stored width class follows the window after the frame, once per
// crossing.
TEST_F(RootViewTest, PublishesTheWidthClassAfterTheFrame) {
    // Widths below 600 are mobile, those from 600 up to but not including 840 are tablet, and
    // those from 840 are desktop. A measurement that changes the class schedules a store for the
    // end of the frame; one that stays in the class does nothing.
    auto view = makeView();
    view->start();
    frames.endFrame();  // the first-run routine
    // Collects every value written to the provider in order, so a doubled or missing write shows
    // up as well as a wrong final class.
    std::vector<std::optional<Breakpoints>> stored;
    auto sub = container.listen(
        activeBreakpointNotifierProvider,
        [&](const auto&, const std::optional<Breakpoints>& next) { stored.push_back(next); });

    view->measureWidth(700);
    EXPECT_TRUE(stored.empty()) << "not during the frame";
    frames.endFrame();
    view->measureWidth(760);  // same class: nothing scheduled
    EXPECT_TRUE(frames.pending.empty());
    // Still tablet, so only the 840 that follows it crosses, and the frame stores desktop once.
    view->measureWidth(839);
    view->measureWidth(840);
    frames.endFrame();
    view->measureWidth(599.9);
    frames.endFrame();
    view->measureWidth(600);
    // NaN is not below 600 or 840, and it lands in the desktop class. It follows 600 within one
    // frame; both are crossings and both get stored, which is why the expected list ends with
    // tablet and then desktop.
    view->measureWidth(std::numeric_limits<double>::quiet_NaN());
    frames.endFrame();

    EXPECT_EQ(stored, (std::vector<std::optional<Breakpoints>>{
                          Breakpoints::tablet, Breakpoints::desktop, Breakpoints::mobile,
                          Breakpoints::tablet, Breakpoints::desktop}));
}

TEST_F(RootViewTest, ThemeFollowsModeLocaleAndDesktop) {
    // The application font is shared by the whole process and the Persian theme replaces it, so
    // the original is kept for the comparison after the view is gone.
    const QFont before = QGuiApplication::font();
    {
        auto view = makeView();
        // With no mode set, the view follows the system appearance and picks up a change of it at
        // once. An explicit mode, as the light one below, wins over a system that prefers dark.
        EXPECT_FALSE(view->theme()->dark());
        appearance.setPrefersDark(true);
        EXPECT_TRUE(view->theme()->dark());
        view->setThemeMode(AppThemeMode::light);
        EXPECT_FALSE(view->theme()->dark());
        view->setThemeMode(AppThemeMode::black);
        // Black is a dark theme with a fully opaque pure black page, so the whole ARGB value is
        // compared.
        EXPECT_EQ(view->theme()->pageBackground().rgba(), 0xFF000000u);

        EXPECT_FALSE(view->rightToLeft());
        view->setLocale(AppLocale::fa);
        EXPECT_TRUE(view->rightToLeft());
        EXPECT_EQ(view->theme()->fontFamily(), QStringLiteral("Shabnam"));
        // family() returns the name that was asked for, even where no such font is installed.
        // QFontInfo, used next, reports the face that was really matched.
        EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("Shabnam"));
        // The bundled face stands in for it once a Persian theme is on.
        EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Vazirmatn"));
        view->setLocale(AppLocale::ar);
        EXPECT_TRUE(view->rightToLeft());
        // Direction and font are decided separately: Arabic is laid out from right to left like
        // Persian but names no font of its own.
        EXPECT_EQ(view->theme()->fontFamily(), QString());
        // Leaves the view with the Persian font active, so that the check after the block proves
        // the font was put back.
        view->setLocale(AppLocale::fa);
    }
    // The default font comes back with the view gone.
    EXPECT_EQ(QGuiApplication::font(), before);
    QLocale::setDefault(QLocale::c());
}

// Mounted by start-up: the theme mode and locale come from their preferences
// and the intro flag from its own, and every change shows at once.
TEST_F(RootViewTest, FollowsThePreferences) {
    // Declared before the container and the view, so the stored values outlive both.
    testing::FakePlatformRegistry platform;
    ProviderContainer holders{
        {platform.override(), coreServiceInitProvider.overrideWithValue(core),
         accountSessionLinkProvider.overrideWithValue(session), testing::quietProfilesUpdate()},
        {},
        &scheduler};
    // Loading the store is asynchronous, and the preference notifiers used below work on it. A
    // failed load ends the test here.
    ASSERT_TRUE(testing::runTask(holders.future(preferencesStoreProvider)));
    // Set before the view exists, so dark has to come from the view's first read of the
    // preferences. The later change to black tests the running subscription.
    testing::runTask(
        holders.notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::dark));
    // Neither followPreferences nor firstRunSteps is set here, so the view's defaults for both are
    // what is tested.
    RootView view(RootView::Services{holders, appearance, lifecycle, &frames});
    view.start();
    EXPECT_TRUE(view.theme()->dark());
    EXPECT_FALSE(view.rightToLeft());

    testing::runTask(
        holders.notifier(themePreferencesProvider).changeThemeMode(AppThemeMode::black));
    EXPECT_EQ(view.theme()->pageBackground().rgba(), 0xFF000000u);
    testing::runTask(holders.notifier(localePreferencesProvider).changeLocale(AppLocale::fa));
    EXPECT_TRUE(view.rightToLeft());
    EXPECT_EQ(view.theme()->fontFamily(), QStringLiteral("Shabnam"));

    // No region choice is bound yet: the intro is still marked completed.
    EXPECT_FALSE(holders.read(Preferences::introCompleted));
    frames.endFrame();
    // The flag is written asynchronously after the frame, hence the wait of up to two seconds for
    // it.
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return holders.read(Preferences::introCompleted); }, 2000));
    testing::runTask(holders.notifier(localePreferencesProvider).changeLocale(AppLocale::en));
    QLocale::setDefault(QLocale::c());
}

// A hidden window renders no frame: the routine still runs, and the QML root
// view is built with its wrappers in order.
TEST_F(RootViewTest, MountedInAHiddenWindow) {
    bool selected = false;
    bool completed = false;
    FirstRunRoutine::Steps steps;
    steps.introCompleted = [] { return false; };
    steps.autoSelectRegion = [&selected]() -> QCoro::Task<void> {
        selected = true;
        co_return;
    };
    steps.completeIntro = [&completed]() -> QCoro::Task<void> {
        completed = true;
        co_return;
    };
    // No frame scheduler is passed, unlike in makeView, so the view has to manage with the window,
    // which stays hidden and draws nothing.
    RootView::Services services{container, appearance, lifecycle};
    services.followPreferences = false;
    services.firstRunSteps = [steps] { return steps; };
    RootView view(std::move(services));
    // Destroyed before the view, as it is declared later, so its items go while the view still
    // exists.
    QQuickView window;
    // The width of 700 lies in the tablet range, which the last check of this test relies on.
    window.resize(700, 500);
    view.mount(window);
    ASSERT_FALSE(window.isVisible());
    // Waiting for the last step is enough: the routine completes the intro after the region
    // choice, so selected is settled by then.
    EXPECT_TRUE(testing::processEventsUntil([&] { return completed; }, 2000));
    EXPECT_TRUE(selected);
    EXPECT_EQ(window.title(), QStringLiteral("Velqor"));

    QStringList chain;
    auto* placeholder = window.rootObject()->findChild<QQuickItem*>(QStringLiteral("appShell"));
    ASSERT_NE(placeholder, nullptr);
    // Walks from the innermost item up to the root and prepends each name, so the list reads from
    // the outside in. Items without a name are skipped and may be added between the wrappers
    // without changing the result.
    for (QQuickItem* item = placeholder; item != nullptr; item = item->parentItem()) {
        if (!item->objectName().isEmpty()) {
            chain.prepend(item->objectName());
        }
    }
    EXPECT_EQ(chain, (QStringList{QStringLiteral("rootViewLoader"), QStringLiteral("windowWrapper"),
                                  QStringLiteral("shortcutWrapper"), QStringLiteral("toastOverlay"),
                                  QStringLiteral("connectionWrapper"),
                                  QStringLiteral("accentColorWrapper"), QStringLiteral("RoutedApp"),
                                  QStringLiteral("updatePrompt"), QStringLiteral("appShell")}));
    EXPECT_TRUE(testing::processEventsUntil(
        [&] { return container.read(activeBreakpointNotifierProvider) == Breakpoints::tablet; },
        2000));
}

// Controller toasts stand at the bottom start corner, custom ones at the
// bottom left whatever the direction.
TEST_F(RootViewTest, ToastCornersFollowTheLayoutDirection) {
    // Start is left in English and right in Persian, so one pass puts both toasts on the left and
    // the other splits them.
    for (const AppLocale locale : {AppLocale::en, AppLocale::fa}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Created anew for each pass, so no toast is carried over, and declared before the view,
        // so it outlives the view that uses it.
        InAppNotificationController controller;
        RootView::Services services{container, appearance, lifecycle, &frames};
        services.followPreferences = false;
        RootView view(std::move(services));
        view.setLocale(locale);
        view.setNotificationController(&controller);
        QQuickView window;
        window.resize(800, 600);
        view.mount(window);
        controller.showInfoToast(QStringLiteral("copied"));
        CustomToast{QStringLiteral("saved"), AlertType::success, QStringLiteral("success"),
                    std::chrono::milliseconds(3000)}
            .show(controller);
        // The toast columns are laid out when the window is polished.
        window.show();
        auto* root = window.rootObject();
        QQuickItem* info = nullptr;
        QQuickItem* success = nullptr;
        // The items may exist before they have been laid out, and their positions mean nothing
        // until then. A positive height of the column around each toast shows that layout has run.
        // If that takes too long, the checks below decide.
        testing::processEventsUntil(
            [&] {
                info = testing::findObject<QQuickItem>(root, QStringLiteral("toast_info"));
                success = testing::findObject<QQuickItem>(root, QStringLiteral("toast_success"));
                return info && success && info->parentItem()->height() > 0 &&
                       success->parentItem()->height() > 0;
            },
            2000);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(success, nullptr);
        // Item positions are relative to the parent, so they are mapped to the scene before being
        // compared with the window's size.
        const qreal infoX = info->mapToScene(QPointF(0, 0)).x();
        const qreal successX = success->mapToScene(QPointF(0, 0)).x();
        const qreal infoBottom = info->mapToScene(QPointF(0, info->height())).y();
        // The margin is 16 on each side of a window of 800 by 600: the bottom edge is at 584, a
        // left edge at 16, and in Persian the right edge of the info toast at 784. One pixel of
        // tolerance allows for rounding.
        EXPECT_NEAR(infoBottom, 600 - 16, 1);
        EXPECT_NEAR(successX, 16, 1);
        if (locale == AppLocale::fa) {
            EXPECT_NEAR(infoX + info->width(), 800 - 16, 1);
        } else {
            EXPECT_NEAR(infoX, 16, 1);
        }
    }
    QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace velqor
