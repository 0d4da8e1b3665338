/*
 * Checks the application's stored settings from the typed holder down to the raw key and value in
 * a fake platform store. Tests either update a holder and look at the raw value, or plant a raw
 * value and rebuild the holder to see how it is read. Holders keep their state once built, so a
 * planted value shows only in a holder that is built or invalidated afterwards. The preferences
 * store has to be opened before any holder that depends on it is read. Missing values give
 * defaults silently, while unreadable ones give defaults and leave a line in the log.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/haptic/HapticServiceProvider.h"
#include "core/preferences/DebugModeNotifierProvider.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/preferences/ThemePreferencesProvider.h"
#include "core/state/Holders.h"
#include "features/auto_start/data/AutoStartPreferences.h"
#include "features/connection/data/ConnectionPreferences.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/window/data/WindowPreferences.h"
#include "support/FakePlatformRegistry.h"
#include "support/LogCapture.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::platform::PreferenceValue;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::LogCapture;
using velqor::testing::runTask;

namespace {

// Gives each test an empty fake platform and a container whose preferences store is already open.
class ApplicationPreferencesTest : public ::testing::Test {
  protected:
    // Opening is asynchronous and the settings holders read from the opened store, so it is
    // awaited before any test body runs; a failure here skips the body.
    void SetUp() override { ASSERT_TRUE(runTask(container.future(preferencesStoreProvider))); }

    // Null while the store holder has no value. Needed for preferences that are used directly on
    // the store rather than through a holder.
    std::shared_ptr<PreferencesStore> store() {
        return container.read(preferencesStoreProvider).value().value_or(nullptr);
    }

    // The holder's state as a fresh build gives it from what is stored now.
    template <typename H>
    typename H::State fresh(const H& holder) {
        // Without dropping the cached state, the read would return what the holder already has and
        // prove nothing about the stored value.
        container.invalidate(holder);
        return container.read(holder);
    }

    // Declared before the container, which is built with its override, so it also outlives the
    // container.
    FakePlatformRegistry platform;
    ProviderContainer container{{platform.override()}};
};

TEST_F(ApplicationPreferencesTest, FreshStoreGivesTheDefaults) {
    // Captures from before the first read, because the last check wants the whole run of defaults
    // to be silent: an absent key is normal and not a read error.
    LogCapture log;
    EXPECT_EQ(fresh(WindowPreferences::windowPosition), std::nullopt);
    EXPECT_EQ(fresh(WindowPreferences::windowSize), QSizeF(868.0, 668.0));
    EXPECT_FALSE(fresh(WindowPreferences::windowMaximized));
    EXPECT_TRUE(fresh(ConnectionPreferences::disableMemoryLimit));
    EXPECT_EQ(fresh(WindowPreferences::actionAtClose), ActionsAtClosing::ask);
    EXPECT_EQ(fresh(PerAppProxyPreferences::perAppProxyMode), PerAppProxyMode::off);
    EXPECT_EQ(fresh(PerAppProxyPreferences::autoAppsSelectionLastUpdate), std::nullopt);
    EXPECT_EQ(fresh(PerAppProxyPreferences::autoAppsSelectionUpdateInterval), 1.0);
    EXPECT_EQ(fresh(PerAppProxyPreferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_FALSE(fresh(Preferences::introCompleted));
    EXPECT_EQ(fresh(AutoStartPreferences::autoStartIntent), AutoStartIntent::unset);
    EXPECT_FALSE(fresh(WindowPreferences::silentStart));
    EXPECT_EQ(fresh(Preferences::acceptedDataConsentVersion), 0);
    // Read through the store directly, as this switch is not taken from the container.
    EXPECT_TRUE(Preferences::enableAnalytics(store()).read());
    EXPECT_EQ(container.read(themePreferencesProvider), AppThemeMode::system);
    EXPECT_EQ(container.read(localePreferencesProvider), AppLocale::en);
    EXPECT_FALSE(container.read(debugModeNotifierProvider));
    EXPECT_TRUE(container.read(hapticServiceProvider));
    EXPECT_TRUE(log.text().isEmpty()) << log.text().toStdString();
}

TEST_F(ApplicationPreferencesTest, KeysAndStoredForms) {
    // Updates a holder and returns the raw value found under its own declared key, so each call
    // below checks the key and the stored form together. On the way it checks the state twice:
    // right after the update, and again after a rebuild, which proves that the stored form can be
    // read back.
    const auto written = [&](const auto& holder, auto value) {
        runTask(container.notifier(holder).update(value));
        EXPECT_EQ(container.read(holder), value);
        EXPECT_EQ(fresh(holder), value) << "read back";
        return platform.plain->values.value(holder.declaration().key);
    };
    // The 250 ms are there to show that the stored text keeps milliseconds and marks the time as
    // UTC with a Z.
    const auto noon = QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15, 250), Qt::UTC);
    // Coordinates are joined by a comma and a whole number keeps one decimal: 120 and -4.5 become
    // "120.0,-4.5".
    EXPECT_EQ(
        written(WindowPreferences::windowPosition, std::optional<QPointF>(QPointF(120, -4.5))),
        PreferenceValue(QString("120.0,-4.5")));
    EXPECT_EQ(written(WindowPreferences::windowSize, QSizeF(1024, 700.5)),
              PreferenceValue(QString("1024.0,700.5")));
    EXPECT_EQ(written(WindowPreferences::windowMaximized, true), PreferenceValue(true));
    EXPECT_EQ(written(ConnectionPreferences::disableMemoryLimit, false), PreferenceValue(false));
    // Enumerations are stored by name, so renaming a value would make settings stored earlier
    // unreadable.
    EXPECT_EQ(written(WindowPreferences::actionAtClose, ActionsAtClosing::hide),
              PreferenceValue(QString("hide")));
    EXPECT_EQ(written(PerAppProxyPreferences::perAppProxyMode, PerAppProxyMode::exclude),
              PreferenceValue(QString("exclude")));
    EXPECT_EQ(written(PerAppProxyPreferences::autoAppsSelectionLastUpdate,
                      std::optional<QDateTime>(noon)),
              PreferenceValue(QString("2024-03-01T12:30:15.250Z")));
    EXPECT_EQ(written(PerAppProxyPreferences::autoAppsSelectionUpdateInterval, 3.0),
              PreferenceValue(3.0));
    EXPECT_EQ(
        written(PerAppProxyPreferences::autoAppsSelectionRegion, std::optional<Region>(Region::ir)),
        PreferenceValue(QString("ir")));
    EXPECT_EQ(written(Preferences::introCompleted, true), PreferenceValue(true));
    EXPECT_EQ(written(AutoStartPreferences::autoStartIntent, AutoStartIntent::disabled),
              PreferenceValue(QString("disabled")));
    EXPECT_EQ(written(WindowPreferences::silentStart, true), PreferenceValue(true));
    // An int is stored as a 64-bit integer, so the expected value has to be typed as qint64 to
    // compare equal.
    EXPECT_EQ(written(Preferences::acceptedDataConsentVersion, 2), PreferenceValue(qint64{2}));

    // None: the position and the date are removed, the region is the empty text.
    written(WindowPreferences::windowPosition, std::optional<QPointF>());
    EXPECT_FALSE(platform.plain->values.contains("window_position"));
    written(PerAppProxyPreferences::autoAppsSelectionLastUpdate, std::optional<QDateTime>());
    EXPECT_FALSE(platform.plain->values.contains("auto_apps_selection_last_update"));
    EXPECT_EQ(written(PerAppProxyPreferences::autoAppsSelectionRegion, std::optional<Region>()),
              PreferenceValue(QString("")));
}

// Covers texts of the right type whose content cannot be read: too few numbers, words in place of
// numbers, an empty second number, an unknown name and a bad date.
TEST_F(ApplicationPreferencesTest, UnreadableTextsGiveTheDefaultWithAWarning) {
    struct Case {
        const char* key;
        QString stored;
        std::function<bool()> readsDefault;
    } cases[] = {
        {"window_size", "868.0",
         [&] { return fresh(WindowPreferences::windowSize) == QSizeF(868, 668); }},
        {"window_size", "wide,tall",
         [&] { return fresh(WindowPreferences::windowSize) == QSizeF(868, 668); }},
        {"window_position", "12.0,",
         [&] { return fresh(WindowPreferences::windowPosition) == std::nullopt; }},
        {"action_at_close", "minimize",
         [&] { return fresh(WindowPreferences::actionAtClose) == ActionsAtClosing::ask; }},
        {"auto_apps_selection_last_update", "yesterday",
         [&] {
             return fresh(PerAppProxyPreferences::autoAppsSelectionLastUpdate) == std::nullopt;
         }},
        {"auto_apps_selection_region", "mars",
         [&] { return fresh(PerAppProxyPreferences::autoAppsSelectionRegion) == std::nullopt; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Planted straight in the fake store, since a holder would not write such a text. Insert
        // also replaces the value of the previous row, as both window_size rows need.
        platform.plain->values.insert(c.key, c.stored);
        // A new capture for each row keeps the count of one from including warnings of earlier
        // rows.
        LogCapture log;
        EXPECT_TRUE(c.readsDefault());
        EXPECT_EQ(log.linesWith(QStringLiteral("error getting preference[%1]").arg(c.key)).size(),
                  1);
    }
}

TEST_F(ApplicationPreferencesTest, GeometryTakesTheFirstTwoPieces) {
    // A surplus piece is ignored, while a missing one, as in "868.0", is an error. The whole
    // number 600 also reads without a decimal point.
    platform.plain->values.insert("window_size", QString("1000.5,600,extra"));
    EXPECT_EQ(fresh(WindowPreferences::windowSize), QSizeF(1000.5, 600));
    platform.plain->values.insert("window_position", QString("-20,35.25"));
    EXPECT_EQ(fresh(WindowPreferences::windowPosition),
              std::optional<QPointF>(QPointF(-20, 35.25)));
}

TEST_F(ApplicationPreferencesTest, EmptyRegionTextReadsAsNone) {
    LogCapture log;
    platform.plain->values.insert("auto_apps_selection_region", QString(""));
    // This is the form written for no region, so it must read back without the warning that an
    // unknown name such as "mars" causes.
    EXPECT_EQ(fresh(PerAppProxyPreferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_TRUE(log.text().isEmpty());
}

TEST_F(ApplicationPreferencesTest, WronglyTypedAnalyticsSwitchReadsOn) {
    // A text is not accepted as a boolean, whatever it says: the read falls back to on and logs
    // one line. Only the real boolean planted further down turns the switch off.
    platform.plain->values.insert("enable_analytics", QString("false"));
    LogCapture log;
    EXPECT_TRUE(Preferences::enableAnalytics(store()).read());
    EXPECT_EQ(log.linesWith("error getting preference[enable_analytics]").size(), 1);
    platform.plain->values.insert("enable_analytics", false);
    EXPECT_FALSE(Preferences::enableAnalytics(store()).read());
}

TEST_F(ApplicationPreferencesTest, ThemeModeIsStoredByName) {
    auto& theme = container.notifier(themePreferencesProvider);
    // The spy starts before the change, so the count shows that one change of mode is announced
    // exactly once.
    QSignalSpy changed(&theme, &NotifierBase::stateChanged);
    runTask(theme.changeThemeMode(AppThemeMode::black));
    EXPECT_EQ(container.read(themePreferencesProvider), AppThemeMode::black);
    // The view-facing property gives the mode by name, in the same spelling as the stored text.
    EXPECT_EQ(theme.property("mode").toString(), "black");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(platform.plain->values.value("theme_mode"), PreferenceValue(QString("black")));
    EXPECT_EQ(fresh(themePreferencesProvider), AppThemeMode::black);

    // An unknown name falls back to the system mode instead of keeping black from before.
    platform.plain->values.insert("theme_mode", QString("sepia"));
    LogCapture log;
    EXPECT_EQ(fresh(themePreferencesProvider), AppThemeMode::system);
}

TEST_F(ApplicationPreferencesTest, ThemeAndLocaleKeepTheNewStateWhenStoringFails) {
    auto& theme = container.notifier(themePreferencesProvider);
    auto& locale = container.notifier(localePreferencesProvider);
    // Only writing fails; the store itself stays open. Both changes must still finish without
    // throwing, keep the new state for the running session and log one line each.
    platform.plain->failWrites = true;
    LogCapture log;
    runTask(theme.changeThemeMode(AppThemeMode::light));
    runTask(locale.changeLocale(AppLocale::tr));
    EXPECT_EQ(container.read(themePreferencesProvider), AppThemeMode::light);
    EXPECT_EQ(container.read(localePreferencesProvider), AppLocale::tr);
    EXPECT_EQ(log.linesWith("error updating preference[theme_mode]").size(), 1);
    EXPECT_EQ(log.linesWith("error updating preference[locale]").size(), 1);
}

// The language chosen at the first run is read back at the next start.
TEST_F(ApplicationPreferencesTest, LocaleIsReadBackAtBuild) {
    // The first read builds the holder while no language is stored, so it starts from English.
    auto& firstRun = container.notifier(localePreferencesProvider);
    EXPECT_EQ(container.read(localePreferencesProvider), AppLocale::en);
    runTask(firstRun.changeLocale(AppLocale::fa));
    EXPECT_EQ(container.read(localePreferencesProvider), AppLocale::fa);
    EXPECT_EQ(firstRun.property("locale").toString(), "fa");
    EXPECT_EQ(platform.plain->values.value("locale"), PreferenceValue(QString("fa")));

    {
        // Imitates a restart: a new platform gets a copy of the stored values and a new container
        // has no cached state, so the language can only come from the store.
        FakePlatformRegistry nextStart;
        nextStart.plain->values = platform.plain->values;
        ProviderContainer next{{nextStart.override()}};
        ASSERT_TRUE(runTask(next.future(preferencesStoreProvider)));
        EXPECT_EQ(next.read(localePreferencesProvider), AppLocale::fa);
    }

    // An empty optional means that the key is absent. Absent, unknown and wrongly typed values all
    // end in English, and the names with a region part, such as "zhTw", are matched in their exact
    // spelling.
    struct Case {
        std::optional<PreferenceValue> stored;
        AppLocale locale;
    } cases[] = {
        {std::nullopt, AppLocale::en},
        {PreferenceValue(QString("zhTw")), AppLocale::zhTw},
        {PreferenceValue(QString("ptBr")), AppLocale::ptBr},
        {PreferenceValue(QString("klingon")), AppLocale::en},
        {PreferenceValue(QString("")), AppLocale::en},
        {PreferenceValue(qint64{3}), AppLocale::en},
    };
    for (const auto& c : cases) {
        // Clears the value of the previous row first, otherwise a row without a stored value would
        // still find one.
        platform.plain->values.remove("locale");
        if (c.stored) {
            platform.plain->values.insert("locale", *c.stored);
        }
        LogCapture log;
        EXPECT_EQ(fresh(localePreferencesProvider), c.locale);
    }
}

TEST_F(ApplicationPreferencesTest, DebugModeIsReadAtBuild) {
    // Has to be stored before the first read, which builds the holder; no invalidation follows
    // here.
    platform.plain->values.insert("debug_mode", true);
    EXPECT_TRUE(container.read(debugModeNotifierProvider));
    EXPECT_TRUE(container.notifier(debugModeNotifierProvider).enabled());
}

// The store holder opens the platform's stores; a failed opening is its error
// and takes every holder that needs the store with it.
TEST_F(ApplicationPreferencesTest, StoreHolderFailsWhenTheStoreDoesNotOpen) {
    // Needs its own platform and container, because the fixture's store was already opened in
    // SetUp.
    FakePlatformRegistry broken;
    broken.plain->failOpen = true;
    ProviderContainer other{{broken.override()}};
    LogCapture log;
    // The failure reaches whoever awaits the store, and it also stays in the holder as an error
    // state for later readers.
    EXPECT_THROW(runTask(other.future(preferencesStoreProvider)), std::exception);
    EXPECT_TRUE(other.read(preferencesStoreProvider).hasError());
    EXPECT_EQ(log.linesWith("error initializing preferences").size(), 1);
    // Dependent holders throw rather than fall back to their defaults, so a store that did not
    // open is not mistaken for an empty one.
    EXPECT_THROW(other.read(themePreferencesProvider), std::exception);
    EXPECT_THROW(other.read(WindowPreferences::silentStart), std::exception);
}

}  // namespace
