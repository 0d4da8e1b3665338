#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/preferences/PreferencesTestStore.h"
#include "core/preferences/DebugModeNotifier.h"
#include "core/preferences/LocalePreferences.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/ThemePreferences.h"
#include "support/LogCapture.h"

using namespace velqor;
using namespace velqor::testing::preferences;
using velqor::platform::PreferenceValue;
using velqor::testing::LogCapture;

namespace {

class ApplicationPreferencesTest : public ::testing::Test {
  protected:
    PreferencesTestStore stores;
    std::shared_ptr<PreferencesStore> store = stores.open();

    template <typename T, typename P>
    T fresh(const PreferenceDeclaration<T, P>& declaration) {
        return declaration.build(store).value()->state();
    }
};

}  // namespace

TEST_F(ApplicationPreferencesTest, FreshStoreGivesTheDefaults) {
    LogCapture log;
    EXPECT_EQ(fresh(Preferences::windowPosition()), std::nullopt);
    EXPECT_EQ(fresh(Preferences::windowSize()), QSizeF(868.0, 668.0));
    EXPECT_FALSE(fresh(Preferences::windowMaximized()));
    EXPECT_TRUE(fresh(Preferences::disableMemoryLimit()));
    EXPECT_EQ(fresh(Preferences::actionAtClose()), ActionsAtClosing::ask);
    EXPECT_EQ(fresh(Preferences::perAppProxyMode()), PerAppProxyMode::off);
    EXPECT_EQ(fresh(Preferences::autoAppsSelectionLastUpdate()), std::nullopt);
    EXPECT_EQ(fresh(Preferences::autoAppsSelectionUpdateInterval()), 1.0);
    EXPECT_EQ(fresh(Preferences::autoAppsSelectionRegion()), std::nullopt);
    EXPECT_FALSE(fresh(Preferences::introCompleted()));
    EXPECT_EQ(fresh(Preferences::autoStartIntent()), AutoStartIntent::unset);
    EXPECT_FALSE(fresh(Preferences::silentStart()));
    EXPECT_EQ(fresh(Preferences::acceptedDataConsentVersion()), 0);
    EXPECT_TRUE(Preferences::enableAnalytics(store).read());
    EXPECT_EQ(ThemePreferences(store).state(), AppThemeMode::system);
    EXPECT_EQ(LocalePreferences(store).state(), "en");
    EXPECT_FALSE(DebugModeNotifier(store).state());
    EXPECT_TRUE(log.text().isEmpty()) << log.text().toStdString();
}

TEST_F(ApplicationPreferencesTest, KeysAndStoredForms) {
    const auto written = [&](auto declaration, auto value) {
        auto holder = declaration.build(store).value();
        awaitTask(holder->update(value));
        EXPECT_EQ(holder->state(), value);
        EXPECT_EQ(declaration.build(store).value()->state(), value) << "read back";
        return stores.plain->values.value(declaration.key);
    };
    const auto noon = QDateTime(QDate(2024, 3, 1), QTime(12, 30, 15, 250), Qt::UTC);
    EXPECT_EQ(written(Preferences::windowPosition(), std::optional<QPointF>(QPointF(120, -4.5))),
              PreferenceValue(QString("120.0,-4.5")));
    EXPECT_EQ(written(Preferences::windowSize(), QSizeF(1024, 700.5)),
              PreferenceValue(QString("1024.0,700.5")));
    EXPECT_EQ(written(Preferences::windowMaximized(), true), PreferenceValue(true));
    EXPECT_EQ(written(Preferences::disableMemoryLimit(), false), PreferenceValue(false));
    EXPECT_EQ(written(Preferences::actionAtClose(), ActionsAtClosing::hide),
              PreferenceValue(QString("hide")));
    EXPECT_EQ(written(Preferences::perAppProxyMode(), PerAppProxyMode::exclude),
              PreferenceValue(QString("exclude")));
    EXPECT_EQ(written(Preferences::autoAppsSelectionLastUpdate(), std::optional<QDateTime>(noon)),
              PreferenceValue(QString("2024-03-01T12:30:15.250Z")));
    EXPECT_EQ(written(Preferences::autoAppsSelectionUpdateInterval(), 3.0), PreferenceValue(3.0));
    EXPECT_EQ(written(Preferences::autoAppsSelectionRegion(), std::optional<Region>(Region::ir)),
              PreferenceValue(QString("ir")));
    EXPECT_EQ(written(Preferences::introCompleted(), true), PreferenceValue(true));
    EXPECT_EQ(written(Preferences::autoStartIntent(), AutoStartIntent::disabled),
              PreferenceValue(QString("disabled")));
    EXPECT_EQ(written(Preferences::silentStart(), true), PreferenceValue(true));
    EXPECT_EQ(written(Preferences::acceptedDataConsentVersion(), 2), PreferenceValue(qint64{2}));

    // None: the position and the date are removed, the region is the empty text.
    written(Preferences::windowPosition(), std::optional<QPointF>());
    EXPECT_FALSE(stores.plain->values.contains("window_position"));
    written(Preferences::autoAppsSelectionLastUpdate(), std::optional<QDateTime>());
    EXPECT_FALSE(stores.plain->values.contains("auto_apps_selection_last_update"));
    EXPECT_EQ(written(Preferences::autoAppsSelectionRegion(), std::optional<Region>()),
              PreferenceValue(QString("")));
}

TEST_F(ApplicationPreferencesTest, UnreadableTextsGiveTheDefaultWithAWarning) {
    struct Case {
        const char* key;
        QString stored;
        std::function<bool()> readsDefault;
    } cases[] = {
        {"window_size", "868.0",
         [&] { return fresh(Preferences::windowSize()) == QSizeF(868, 668); }},
        {"window_size", "wide,tall",
         [&] { return fresh(Preferences::windowSize()) == QSizeF(868, 668); }},
        {"window_position", "12.0,",
         [&] { return fresh(Preferences::windowPosition()) == std::nullopt; }},
        {"action_at_close", "minimize",
         [&] { return fresh(Preferences::actionAtClose()) == ActionsAtClosing::ask; }},
        {"auto_apps_selection_last_update", "yesterday",
         [&] { return fresh(Preferences::autoAppsSelectionLastUpdate()) == std::nullopt; }},
        {"auto_apps_selection_region", "mars",
         [&] { return fresh(Preferences::autoAppsSelectionRegion()) == std::nullopt; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        stores.plain->values.insert(c.key, c.stored);
        LogCapture log;
        EXPECT_TRUE(c.readsDefault());
        EXPECT_EQ(log.linesWith(QStringLiteral("error getting preference[%1]").arg(c.key)).size(),
                  1);
    }
}

TEST_F(ApplicationPreferencesTest, GeometryTakesTheFirstTwoPieces) {
    stores.plain->values.insert("window_size", QString("1000.5,600,extra"));
    EXPECT_EQ(fresh(Preferences::windowSize()), QSizeF(1000.5, 600));
    stores.plain->values.insert("window_position", QString("-20,35.25"));
    EXPECT_EQ(fresh(Preferences::windowPosition()), std::optional<QPointF>(QPointF(-20, 35.25)));
}

TEST_F(ApplicationPreferencesTest, EmptyRegionTextReadsAsNone) {
    LogCapture log;
    stores.plain->values.insert("auto_apps_selection_region", QString(""));
    EXPECT_EQ(fresh(Preferences::autoAppsSelectionRegion()), std::nullopt);
    EXPECT_TRUE(log.text().isEmpty());
}

TEST_F(ApplicationPreferencesTest, WronglyTypedAnalyticsSwitchReadsOn) {
    stores.plain->values.insert("enable_analytics", QString("false"));
    LogCapture log;
    EXPECT_TRUE(Preferences::enableAnalytics(store).read());
    EXPECT_EQ(log.linesWith("error getting preference[enable_analytics]").size(), 1);
    stores.plain->values.insert("enable_analytics", false);
    EXPECT_FALSE(Preferences::enableAnalytics(store).read());
}

TEST_F(ApplicationPreferencesTest, ThemeModeIsStoredByName) {
    ThemePreferences theme(store);
    QSignalSpy changed(&theme, &ThemePreferences::changed);
    awaitTask(theme.changeThemeMode(AppThemeMode::black));
    EXPECT_EQ(theme.state(), AppThemeMode::black);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stores.plain->values.value("theme_mode"), PreferenceValue(QString("black")));
    EXPECT_EQ(ThemePreferences(store).state(), AppThemeMode::black);

    stores.plain->values.insert("theme_mode", QString("sepia"));
    LogCapture log;
    EXPECT_EQ(ThemePreferences(store).state(), AppThemeMode::system);
}

TEST_F(ApplicationPreferencesTest, ThemeAndLocaleKeepTheNewStateWhenStoringFails) {
    ThemePreferences theme(store);
    LocalePreferences locale(store);
    stores.plain->failWrites = true;
    LogCapture log;
    awaitTask(theme.changeThemeMode(AppThemeMode::light));
    awaitTask(locale.changeLocale("tr"));
    EXPECT_EQ(theme.state(), AppThemeMode::light);
    EXPECT_EQ(locale.state(), "tr");
    EXPECT_EQ(log.linesWith("error updating preference[theme_mode]").size(), 1);
    EXPECT_EQ(log.linesWith("error updating preference[locale]").size(), 1);
}

// The language chosen at the first run is read back at the next start.
TEST_F(ApplicationPreferencesTest, LocaleIsReadBackAtBuild) {
    {
        LocalePreferences firstRun(store);
        EXPECT_EQ(firstRun.state(), "en");
        awaitTask(firstRun.changeLocale("fa"));
        EXPECT_EQ(firstRun.state(), "fa");
    }
    EXPECT_EQ(stores.plain->values.value("locale"), PreferenceValue(QString("fa")));

    PreferencesTestStore nextStart;
    nextStart.plain->values = stores.plain->values;
    EXPECT_EQ(LocalePreferences(nextStart.open()).state(), "fa");

    struct Case {
        std::optional<PreferenceValue> stored;
        QString locale;
    } cases[] = {
        {std::nullopt, "en"},
        {PreferenceValue(QString("zhTw")), "zhTw"},
        {PreferenceValue(QString("ptBr")), "ptBr"},
        {PreferenceValue(QString("klingon")), "en"},
        {PreferenceValue(QString("")), "en"},
        {PreferenceValue(qint64{3}), "en"},
    };
    for (const auto& c : cases) {
        stores.plain->values.remove("locale");
        if (c.stored) {
            stores.plain->values.insert("locale", *c.stored);
        }
        LogCapture log;
        EXPECT_EQ(LocalePreferences(store).state(), c.locale);
    }
}

TEST_F(ApplicationPreferencesTest, DebugModeIsReadAtBuild) {
    stores.plain->values.insert("debug_mode", true);
    EXPECT_TRUE(DebugModeNotifier(store).state());
}
