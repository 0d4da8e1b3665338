/*
 * Drives preference holders through a provider container whose platform stores are in-memory
 * fakes, and checks what the listeners, the fake stores and the log show afterwards. The fixture
 * first loads the preferences store, because a holder takes its state from it when it is built.
 * Each test then updates, resets or rebuilds holders through their notifiers. The holders are
 * constants shared by the tests, while their state lives in the container of each test. Failures
 * come from flags on the fakes, so it matters whether a flag is set before or after a holder is
 * built.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/preferences/PreferenceForm.h"
#include "core/preferences/PreferenceHolder.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "core/theme/AppThemeMode.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/LogCapture.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::platform::PreferenceValue;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::FakeTimerScheduler;
using velqor::testing::LogCapture;
using velqor::testing::runTask;

namespace {

// The validator accepts 1 to 65535, so the 0 tried below is the nearest value it refuses.
const PreferenceHolder<int> portPreference{
    "testPortPreference",
    PreferencesNotifier<int>::create(
        "port", 2334, {.validator = [](const int& p) { return p > 0 && p < 65536; }})};

const PreferenceHolder<AppThemeMode, QString> themePreference{
    "testThemePreference",
    preferenceDeclaration(QStringLiteral("theme_mode"), AppThemeMode::system)};

const PreferenceHolder<bool> silentPreference{
    "testSilentPreference", PreferencesNotifier<bool>::create("silent_start", false)};

// No default is given here; with the key absent the holder reads false.
const PreferenceHolder<bool> noticePreference{
    "testNoticePreference",
    PreferencesNotifier<bool>::createAutoDispose("disable_experimental_feature_notice")};

const Provider<int> basePortProvider{"testBasePortProvider", [](Ref) { return 7890; }};

// A global that outlives the single test, so the test using it sets it back to zero first.
int defaultCalls = 0;
// The first build takes its default from the container, 7890. Later builds get nullopt, which
// leaves the fixed default 2334 in force.
const PreferenceHolder<int> mixedPortPreference{
    "testMixedPortPreference",
    PreferencesNotifier<int>::create(
        "mixed-port", 2334, {.defaultValueFunction = [](Ref ref) -> std::optional<int> {
            ++defaultCalls;
            return defaultCalls == 1 ? std::optional<int>(ref.read(basePortProvider))
                                     : std::nullopt;
        }})};

const PreferenceHolder<QString> testUrlPreference{
    "testUrlPreference",
    PreferencesNotifier<QString>::create(
        "connection-test-url", "http://cp.cloudflare.com",
        {.possibleValues = QList<QString>{"http://a.example", "http://b.example"}})};

const PreferenceHolder<QString> secretPreference{
    "testSecretPreference",
    PreferencesNotifier<QString>::create("warp-license-key", "", {.isSecret = true})};

class PreferencesNotifierTest : public ::testing::Test {
  protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on a store that
    // did not load.
    void SetUp() override { ASSERT_TRUE(runTask(container.future(preferencesStoreProvider))); }

    FakePlatformRegistry platform;
    FakeTimerScheduler scheduler;
    // Declared last and so destroyed first, while the scheduler it points to still exists.
    ProviderContainer container{{platform.override()}, {}, &scheduler};
};

TEST_F(PreferencesNotifierTest, UpdateTakesTheValueOnlyAfterASuccessfulWrite) {
    std::vector<int> heard;
    auto sub = container.listen(
        portPreference, [&](const std::optional<int>&, const int& next) { heard.push_back(next); });
    auto& notifier = container.notifier(portPreference);
    EXPECT_EQ(container.read(portPreference), 2334);

    runTask(notifier.update(8080));
    EXPECT_EQ(container.read(portPreference), 8080);
    // Only changes are heard: the initial 2334 is not in the list.
    EXPECT_EQ(heard, std::vector<int>{8080});

    runTask(notifier.update(8080));  // same value: nothing to report
    EXPECT_EQ(heard.size(), 1u);

    {
        LogCapture log;
        runTask(notifier.update(0));  // refused by the validator
    }
    // The refused 0 reached neither the holder nor the store. The store keeps the port as a qint64
    // although the holder's type is int.
    EXPECT_EQ(container.read(portPreference), 8080);
    EXPECT_EQ(platform.plain->values.value("port"), PreferenceValue(qint64{8080}));

    // 9090 passes the validator, so only the failing write can keep it out of the holder.
    platform.plain->failWrites = true;
    {
        LogCapture log;
        runTask(notifier.update(9090));  // the store fails
    }
    EXPECT_EQ(container.read(portPreference), 8080);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(PreferencesNotifierTest, ResetRemovesTheKeyAndRebuildsTheHolder) {
    std::vector<AppThemeMode> heard;
    auto sub =
        container.listen(themePreference, [&](const std::optional<AppThemeMode>&,
                                              const AppThemeMode& next) { heard.push_back(next); });
    runTask(container.notifier(themePreference).update(AppThemeMode::dark));
    EXPECT_EQ(container.read(themePreference), AppThemeMode::dark);

    // Removing the key and rebuilding is heard as one more change, from dark back to the declared
    // default.
    runTask(container.notifier(themePreference).reset());
    EXPECT_FALSE(platform.plain->values.contains("theme_mode"));
    EXPECT_EQ(container.read(themePreference), AppThemeMode::system);
    EXPECT_EQ(heard, (std::vector<AppThemeMode>{AppThemeMode::dark, AppThemeMode::system}));
}

TEST_F(PreferencesNotifierTest, ResetOfAnAbsentKeyLeavesTheStoreAndShowsTheDefault) {
    // The unrelated key makes the comparison below meaningful: a reset that cleared more than its
    // own key would change the map.
    platform.plain->values.insert("other", QString("kept"));
    const auto before = platform.plain->values;
    runTask(container.notifier(silentPreference).reset());
    EXPECT_EQ(platform.plain->values, before);
    EXPECT_FALSE(container.read(silentPreference));
}

// A value put into the store by another path shows only after a rebuild; a
// reset whose removal fails still rebuilds, and then shows what is stored.
TEST_F(PreferencesNotifierTest, ResetRebuildsEvenWhenTheRemovalFails) {
    // This read builds the holder with false. Without it the first build would come after the
    // insert and show true at once.
    EXPECT_FALSE(container.read(silentPreference));
    platform.plain->values.insert("silent_start", true);  // behind the holder's back
    EXPECT_FALSE(container.read(silentPreference));
    // The flag makes removals fail too, so the key keeps its true and the rebuilt holder shows
    // that instead of the default.
    platform.plain->failWrites = true;
    LogCapture log;
    runTask(container.notifier(silentPreference).reset());
    EXPECT_TRUE(container.read(silentPreference));
    EXPECT_EQ(log.linesWith("error removing preference[silent_start]").size(), 1);
}

TEST_F(PreferencesNotifierTest, AutoDisposeHolderShowsTheStoreWhenWatchedAgain) {
    EXPECT_TRUE(noticePreference.options().autoDispose);
    EXPECT_FALSE(portPreference.options().autoDispose);
    {
        auto sub = container.subscribe(noticePreference);
        EXPECT_FALSE(container.read(noticePreference));
    }
    // The subscription ended with the block, but the holder is expected to be gone only after the
    // scheduler has advanced and pending Qt events have run.
    scheduler.advance();
    QCoreApplication::processEvents();
    EXPECT_FALSE(container.exists(noticePreference));

    auto store = container.read(preferencesStoreProvider).value().value();
    // Written through the store and not through the holder; the new subscription builds the holder
    // again and so finds it.
    runTask(store->setBool("disable_experimental_feature_notice", true));
    auto sub = container.subscribe(noticePreference);
    EXPECT_TRUE(container.read(noticePreference));
}

TEST_F(PreferencesNotifierTest, DefaultFunctionReadsTheContainerAtEachBuild) {
    defaultCalls = 0;
    EXPECT_EQ(container.read(mixedPortPreference), 7890);
    // The next read builds again and calls the default function a second time; a default
    // remembered from the first build would still give 7890.
    container.invalidate(mixedPortPreference);
    EXPECT_EQ(container.read(mixedPortPreference), 2334);
    EXPECT_EQ(defaultCalls, 2);
}

TEST_F(PreferencesNotifierTest, BuildingBeforeTheStoreIsLoadedFails) {
    // A separate registry and container are needed, since the fixture's own container has loaded
    // its store already.
    FakePlatformRegistry other;
    other.plain->failOpen = true;
    ProviderContainer early{{other.override()}, {}, &scheduler};
    LogCapture log;
    try {
        early.read(silentPreference);
        // FAIL records the failure and returns from the test, so the handler below deals only with
        // what the build threw.
        FAIL() << "built without a store";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("[silent_start]")) << e.what();
    }
}

TEST_F(PreferencesNotifierTest, ExposesKeyValueAndSuggestions) {
    auto& notifier = container.notifier(testUrlPreference);
    // Read by name through the Qt property system, where an unknown name gives an invalid QVariant
    // and so an empty string.
    EXPECT_EQ(notifier.property("key").toString(), "connection-test-url");
    EXPECT_EQ(notifier.property("value").toString(), "http://cp.cloudflare.com");
    ASSERT_TRUE(notifier.possibleValues());
    EXPECT_EQ(notifier.possibleValues()->size(), 2);

    // A suggestion is not a restriction.
    QSignalSpy changed(&notifier, &NotifierBase::stateChanged);
    runTask(notifier.update("http://c.example"));
    EXPECT_EQ(container.read(testUrlPreference), "http://c.example");
    EXPECT_EQ(changed.count(), 1);

    // An enum value shows up as its name, not as a number.
    EXPECT_EQ(container.notifier(themePreference).property("value").toString(), "system");
}

TEST_F(PreferencesNotifierTest, SecretPreferenceIsASecretHolder) {
    EXPECT_TRUE(secretPreference.options().secret);
    runTask(container.notifier(secretPreference).update("s3cret"));
    EXPECT_EQ(container.read(secretPreference), "s3cret");
    EXPECT_EQ(platform.secure->values.value("warp-license-key"), "s3cret");
    // A secret must not leave a copy in the plain store.
    EXPECT_FALSE(platform.plain->values.contains("warp-license-key"));
}

}  // namespace
