/*
 * Drives the add-profile and automatic-selection sheets through BottomSheetsNotifier, in a
 * container with the application's own feature bindings. The platform, the selection repository
 * and the dialog presenter are fakes, and the database lies in a temporary folder. A test mounts
 * the window, opens a sheet, and calls the sheet model's methods as a view would. The effects
 * arrive through the event loop, so they are awaited in preferences, toasts, the loading flag or
 * the repository's list of calls. The arithmetic of the interval slider is tested separately,
 * without a container.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "bootstrap/FeatureBindings.h"
#include "core/async/Completer.h"
#include "core/db/Db.h"
#include "core/db/DbProvider.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/notification/Toast.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/AddProfileSheetOpener.h"
#include "core/router/RootNavKey.h"
#include "core/state/Holders.h"
#include "features/common/model/AutoSelectionInterval.h"
#include "features/common/notifier/BottomSheetsNotifier.h"
#include "features/common/widget/AddProfileSheetModel.h"
#include "features/common/widget/AutoAppsSelectionSheetModel.h"
#include "features/common/widget/DialogPresenter.h"
#include "features/per_app_proxy/data/AutoSelectionRepoProvider.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/notifier/AppProxyLoading.h"
#include "features/per_app_proxy/widget/AutoAppsSelectionSheetHook.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/EventLoop.h"
#include "support/FakeDialogPresenter.h"
#include "support/FakePlatformRegistry.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using velqor::testing::FakeDialogPresenter;

using testing::FakePlatformRegistry;
using testing::processEventsUntil;
using testing::runTask;

// Answers `answer`; with `hold`, only once release() is called.
class FakeAutoSelectionRepository : public AutoSelectionRepository {
  public:
    // The mode is recorded before the wait, so asked also counts calls that are still held. The
    // answer is read after the wait, so it may be changed while a call is held.
    QCoro::Task<Answer> getByAppProxyMode(std::optional<AppProxyMode> mode) override {
        asked.push_back(mode);
        if (hold) {
            Completer<void> gate;
            // A copy goes into the list and shares its state with the local one, so completing the
            // copy in release() wakes this coroutine.
            gates.push_back(gate);
            co_await gate.future();
        }
        co_return answer;
    }
    // Lets the held calls go on. The list is emptied because each gate is to be completed once;
    // hold keeps its value, so later calls wait again if it is still set.
    void release() {
        for (auto& gate : gates) {
            gate.complete();
        }
        gates.clear();
    }

    // By default there is no selection for the region, so a run ends with the "not found" toast.
    Answer answer{std::nullopt, AutoSelectionResult::notFound};
    bool hold = false;
    std::vector<std::optional<AppProxyMode>> asked;
    std::vector<Completer<void>> gates;
};

struct IntervalCase {
    // The slider position, the exact number of days stored for it, the rounded number of days, and
    // the text expected for that number.
    int stop;
    double value;
    int days;
    const char* label;
};

TEST(AutoSelectionInterval, EightStopsStoreTheirExactValueAndShowWholeDays) {
    // Eight stops divide the range from 1 to 7 days into seven steps of 6/7 day. Stop 5, for
    // example, is 1 + 30/7 = 5.2857 and shows as 5 days. Since stops 3 and 4 both show 4, a stop
    // cannot be recovered from the whole days.
    const std::vector<IntervalCase> cases{
        {0, 1.0, 1, "1 day"},
        {1, 1.0 + 6.0 / 7, 2, "2 days"},
        {2, 1.0 + 2 * 6.0 / 7, 3, "3 days"},
        {3, 1.0 + 3 * 6.0 / 7, 4, "4 days"},  // 3.5714…
        {4, 1.0 + 4 * 6.0 / 7, 4, "4 days"},  // 4.4285…: two stops read 4
        {5, 1.0 + 5 * 6.0 / 7, 5, "5 days"},
        {6, 1.0 + 6 * 6.0 / 7, 6, "6 days"},
        {7, 7.0, 7, "7 days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        EXPECT_DOUBLE_EQ(AutoSelectionInterval::stopValue(c.stop), c.value);
        EXPECT_EQ(AutoSelectionInterval::nearestStop(c.value), c.stop);
        EXPECT_EQ(AutoSelectionInterval::wholeDays(c.value), c.days);
    }
    // The table repeats the formula, so one stop is also checked against a decimal written out by
    // hand.
    EXPECT_NEAR(AutoSelectionInterval::stopValue(3), 3.5714285714, 1e-9);
    // Values outside the range are clamped: stop -1 gives the first value, stop 9 the last, and 30
    // days the last stop.
    EXPECT_EQ(AutoSelectionInterval::stopValue(-1), 1.0);
    EXPECT_EQ(AutoSelectionInterval::stopValue(9), 7.0);
    EXPECT_EQ(AutoSelectionInterval::nearestStop(30.0), 7);
    EXPECT_EQ(AutoSelectionInterval::wholeDays(2.5), 3) << "a half rounds away from zero";
}

// The order of the members matters. The container is built from the platform, the database and the
// repository, so these come before it and are destroyed after it. The folder comes before the
// database whose file it holds.
class BottomSheetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The preferences must be loaded before the region is written below.
        ASSERT_TRUE(runTask(container.future(preferencesStoreProvider)));
        // The connection is tied to context, which is the last member and so is destroyed first;
        // no toast can reach the list after it is gone.
        QObject::connect(container.read(inAppNotificationControllerProvider).get(),
                         &InAppNotificationController::toastRequested, &context,
                         [this](const Toast& toast) { toasts.push_back(toast); });
        runTask(container.notifier(ConfigOptions::region).update(Region::ir));
    }

    // Sheets need a mounted window element to open on. This is kept out of SetUp so that one test
    // can run without it.
    void mountWindow() { container.notifier(rootNavKeyProvider).setCurrentElement(&window); }
    BottomSheetsNotifier& sheets() { return container.notifier(bottomSheetsNotifierProvider); }

    // Opens the sheet of `mode` and lets it see its first frame.
    AutoAppsSelectionSheetModel& open(AppProxyMode mode) {
        // The task ends when the sheet closes, so it is kept in the list and not awaited here.
        tasks.emplace_back(sheets().showAutoAppsSelection(mode));
        auto& sheet = window.shownLast<AutoAppsSelectionSheetModel>();
        // The first frame is what starts the automatic selection when no region is stored for it,
        // so a call may already be under way when this returns.
        sheet.viewReady();
        return sheet;
    }
    // Waits until no operation on the app list is running, and gives false if that does not happen
    // in time.
    bool idle() {
        return processEventsUntil([&] { return !container.read(appProxyLoadingProvider); });
    }

    QTemporaryDir dir;
    std::shared_ptr<Db> db = std::make_shared<Db>(dir.filePath(QStringLiteral("db.sqlite")));
    FakePlatformRegistry platform;
    std::shared_ptr<FakeAutoSelectionRepository> repository =
        std::make_shared<FakeAutoSelectionRepository>();
    // Start-up's bindings: the router's add-profile opener reaches these sheets.
    ProviderContainer container{[this] {
        // This runs while the fixture is being constructed, so it may use just the members
        // declared above the container.
        std::vector<Override> all = featureBindings();
        all.push_back(platform.override());
        all.push_back(dbProvider.overrideWithValue(db));
        all.push_back(autoSelectionRepoProvider.overrideWithValue(
            std::shared_ptr<AutoSelectionRepository>(repository)));
        return all;
    }()};
    FakeDialogPresenter window;
    std::vector<Toast> toasts;
    std::vector<SharedTask<void>> tasks;
    QObject context;
};

TEST_F(BottomSheetsTest, WithoutWindowContentNoSheetOpens) {
    // Both calls finish at once without an error, so a caller that awaits a sheet does not hang
    // when there is no window.
    EXPECT_TRUE(runTask(sheets().showAddProfile("https://sub.example/a")));
    EXPECT_TRUE(runTask(sheets().showAutoAppsSelection(AppProxyMode::include)));
    EXPECT_TRUE(window.shown.empty());
    EXPECT_TRUE(repository->asked.empty());
}

TEST_F(BottomSheetsTest, AddProfileSheetTakesTheLinkAndIsScrollControlled) {
    mountWindow();
    auto task = SharedTask<void>(sheets().showAddProfile("https://sub.example/a"));
    auto& sheet = window.shownLast<AddProfileSheetModel>();
    EXPECT_EQ(sheet.url(), QString("https://sub.example/a"));
    EXPECT_TRUE(sheet.scrollControlled());
    // It reaches the add-profile holders: options first, the free switch off.
    EXPECT_FALSE(sheet.adding());
    EXPECT_FALSE(sheet.manual());
    EXPECT_FALSE(sheet.freeOn());
    sheet.goManual();
    sheet.setFreeSwitch(true);
    EXPECT_TRUE(sheet.manual());
    EXPECT_TRUE(sheet.freeOn());
    // The status of the free list is found asynchronously after the switch is turned on; here it
    // ends as "empty".
    ASSERT_TRUE(processEventsUntil([&] { return sheet.freeStatus() == "empty"; }));
    sheet.close();
    EXPECT_TRUE(runTask(task));
    // Those holders went with the sheet (on the next turn of the event
    // loop): the next one starts afresh.
    processEventsUntil([] { return false; }, 20);
    // The second sheet is opened without a link, and must not show the link, the manual page or
    // the free switch of the first.
    auto again = SharedTask<void>(sheets().showAddProfile());
    auto& next = window.shownLast<AddProfileSheetModel>();
    EXPECT_EQ(next.url(), std::nullopt);
    EXPECT_FALSE(next.manual());
    EXPECT_FALSE(next.freeOn());
    next.dismiss();
    EXPECT_TRUE(runTask(again));

    // The router's opener and the per-app page's hook reach these sheets.
    container.read(addProfileSheetOpenerProvider)(QStringLiteral("sing-box://import?url=x"));
    // The opener gives no task to wait for, so the list of shown sheets is watched. It reaches
    // three because the two closed sheets are still in it.
    ASSERT_TRUE(processEventsUntil([&] { return window.shown.size() == 3; }));
    EXPECT_EQ(window.shownLast<AddProfileSheetModel>().url(), QString("sing-box://import?url=x"));
    window.shownLast<AddProfileSheetModel>().dismiss();

    // The hook returns the task of the sheet it opens, so this one can be awaited after it is
    // dismissed.
    auto hook =
        SharedTask<void>(container.read(showAutoAppsSelectionProvider)(AppProxyMode::exclude));
    auto& auto_ = window.shownLast<AutoAppsSelectionSheetModel>();
    EXPECT_EQ(auto_.mode(), AppProxyMode::exclude);
    EXPECT_FALSE(auto_.scrollControlled());
    auto_.dismiss();
    EXPECT_TRUE(runTask(hook));
}

TEST_F(BottomSheetsTest, SheetsShareTheStringsWithoutTakingThemAway) {
    // Each sheet holds the app's strings while it is open and hands them
    // back when it goes: the count of their owners ends where it began.
    mountWindow();
    // The local pointer is itself an owner. It is taken before the count, so it is part of both
    // numbers compared.
    const std::shared_ptr<const Translations> strings =
        runTask(container.future(translationsProvider));
    ASSERT_TRUE(strings);
    const long owners = strings.use_count();
    // Three rounds with the check in each: a sheet that kept its share would raise the count by
    // one at every opening.
    for (int round = 0; round < 3; ++round) {
        auto add =
            SharedTask<void>(sheets().showAddProfile(QStringLiteral("https://sub.example/a")));
        EXPECT_GT(strings.use_count(), owners);
        window.shownLast<AddProfileSheetModel>().dismiss();
        EXPECT_TRUE(runTask(add));
        auto pick = SharedTask<void>(sheets().showAutoAppsSelection(AppProxyMode::include));
        window.shownLast<AutoAppsSelectionSheetModel>().dismiss();
        EXPECT_TRUE(runTask(pick));
        // The presenter keeps what it showed; let the sheets go.
        window.shown.clear();
        // The condition is never true, so this simply runs the event loop for 20 ms, in which the
        // deferred clean-up takes place.
        processEventsUntil([] { return false; }, 20);
        ASSERT_EQ(strings.use_count(), owners) << "round " << round;
    }
}

TEST_F(BottomSheetsTest, OpeningWithoutARegionRunsOneSelectionAndTheRegionNotFoundToast) {
    mountWindow();
    // SetUp stored the region of the general settings, which the toast names. The region of the
    // automatic selection is a separate preference and is still unset, so opening the sheet starts
    // a run.
    auto& sheet = open(AppProxyMode::include);
    // open() has already reported the first frame. A repeat must not start a second run, which the
    // single entry in asked confirms below.
    sheet.viewReady();  // once per opening
    ASSERT_TRUE(processEventsUntil([&] { return !toasts.empty(); }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(repository->asked, (std::vector<std::optional<AppProxyMode>>{AppProxyMode::include}));
    EXPECT_EQ(toasts.back().message, "Auto selection not found, region \"ir\"");
    EXPECT_EQ(toasts.back().duration, std::chrono::seconds(5));
    // The answer was "not found", so no region is stored for the automatic selection, and the
    // switch follows that preference.
    EXPECT_FALSE(sheet.autoSelectionOn()) << "the switch stays off";
    EXPECT_FALSE(sheet.isFinished());
}

TEST_F(BottomSheetsTest, ABusyListReplacesTheSwitchAndDisablesTheButtons) {
    mountWindow();
    // Has to be set before the sheet opens, because opening it starts the call that is to be held.
    repository->hold = true;
    auto& sheet = open(AppProxyMode::exclude);
    ASSERT_TRUE(processEventsUntil([&] { return sheet.busy(); }));
    // Both actions arrive while the first call is held and must be dropped, not queued. The count
    // is checked after the release, when a queued one would have had its chance to run.
    sheet.performNow();
    sheet.resetToDefault();
    repository->release();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(sheet.busy());
    EXPECT_EQ(repository->asked.size(), 1u) << "no second operation while busy";
    EXPECT_FALSE(sheet.autoSelectionOn()) << "the switch follows the stored region";
}

TEST_F(BottomSheetsTest, WithARegionStoredTheSheetRunsNothingAndTheSliderStoresExactStops) {
    // Stored before the sheet opens, so the first frame finds the automatic selection on and
    // starts no run.
    runTask(container.notifier(PerAppProxyPreferences::autoAppsSelectionRegion).update(Region::ir));
    mountWindow();
    auto& sheet = open(AppProxyMode::include);
    EXPECT_TRUE(sheet.autoSelectionOn());
    // With no interval stored, the value is 1 day, which is stop 0.
    EXPECT_EQ(sheet.intervalStop(), 0);
    EXPECT_EQ(sheet.intervalLabel(), "1 day");

    sheet.setIntervalStop(3);
    // The stop is read back from the preference, which is written asynchronously, so it does not
    // change at once.
    ASSERT_TRUE(processEventsUntil([&] { return sheet.intervalStop() == 3; }));
    EXPECT_DOUBLE_EQ(container.read(PerAppProxyPreferences::autoAppsSelectionUpdateInterval),
                     1.0 + 3 * 6.0 / 7);
    EXPECT_EQ(sheet.intervalLabel(), "4 days");
    sheet.setIntervalStop(4);
    ASSERT_TRUE(processEventsUntil([&] { return sheet.intervalStop() == 4; }));
    // Stops 3 and 4 have the same label, so the label cannot show which was stored. The raw
    // preference can: about 4.4286, and not a rounded 4.
    const auto stored = platform.plain->values.value("auto_apps_selection_update_interval");
    ASSERT_TRUE(std::holds_alternative<double>(stored));
    EXPECT_DOUBLE_EQ(std::get<double>(stored), 1.0 + 4 * 6.0 / 7) << "stored exactly, as a real";
    EXPECT_EQ(sheet.intervalLabel(), "4 days");
    EXPECT_TRUE(repository->asked.empty()) << "automatic selection was on: nothing ran";

    // "Perform now" runs a selection.
    sheet.performNow();
    // An explicit request runs even though the automatic selection is already on.
    ASSERT_TRUE(processEventsUntil([&] { return repository->asked.size() == 1; }));
    ASSERT_TRUE(idle());
}

TEST_F(BottomSheetsTest, TurningTheSwitchOffClearsTheSelectionAndClosesTheSheet) {
    runTask(container.notifier(PerAppProxyPreferences::autoAppsSelectionRegion).update(Region::ir));
    // A last update is stored as well, so that clearing it can be seen below.
    runTask(container.notifier(PerAppProxyPreferences::autoAppsSelectionLastUpdate)
                .update(QDateTime::currentDateTime()));
    mountWindow();
    auto& sheet = open(AppProxyMode::include);
    // Copied now, because the list gets another task when the sheet is opened again.
    auto task = tasks.back();
    sheet.setSwitch(false);
    // The test never dismisses this sheet, so the task can end only if the switch itself closes
    // it.
    EXPECT_TRUE(runTask(task)) << "the sheet closes after clearing";
    EXPECT_EQ(container.read(PerAppProxyPreferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_EQ(container.read(PerAppProxyPreferences::autoAppsSelectionLastUpdate), std::nullopt);
    EXPECT_TRUE(repository->asked.empty());

    // Turning it on runs a selection; the sheet stays.
    auto& again = open(AppProxyMode::include);
    // The region was cleared above, so this opening started a run of its own. It is awaited and
    // its entry removed, which leaves the switch as the sole source of the next one.
    ASSERT_TRUE(idle());
    repository->asked.clear();
    again.setSwitch(true);
    ASSERT_TRUE(processEventsUntil([&] { return repository->asked.size() == 1; }));
    ASSERT_TRUE(idle());
    // Turning the switch on leaves the sheet open, unlike turning it off.
    EXPECT_FALSE(again.isFinished());
}

}  // namespace
}  // namespace velqor
