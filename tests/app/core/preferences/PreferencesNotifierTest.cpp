#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/preferences/PreferencesTestStore.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/PreferencesNotifier.h"
#include "core/theme/AppThemeMode.h"
#include "support/LogCapture.h"

using namespace velqor;
using namespace velqor::testing::preferences;
using velqor::platform::PreferenceValue;

namespace {

// Stands in for the state container: owns the current holder of one
// declaration and rebuilds it when the holder invalidates itself.
template <typename T, typename P>
struct HolderSlot {
    PreferenceDeclaration<T, P> declaration;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<PreferencesNotifier<T, P>> holder{};
    int builds = 0;

    PreferencesNotifier<T, P>& get() {
        if (!holder) {
            holder = std::move(declaration.build(store).value());
            ++builds;
            holder->setInvalidateHook([this] { holder.reset(); });
        }
        return *holder;
    }
};

class PreferencesNotifierTest : public ::testing::Test {
  protected:
    PreferencesTestStore stores;
    std::shared_ptr<PreferencesStore> store = stores.open();
};

}  // namespace

TEST_F(PreferencesNotifierTest, UpdateTakesTheValueOnlyAfterASuccessfulWrite) {
    auto notifier =
        PreferencesNotifier<int>::create(
            "port", 2334, {.validator = [](const int& p) { return p > 0 && p < 65536; }})
            .build(store)
            .value();
    QSignalSpy changed(notifier.get(), &PreferencesNotifierBase::changed);
    EXPECT_EQ(notifier->state(), 2334);

    awaitTask(notifier->update(8080));
    EXPECT_EQ(notifier->state(), 8080);
    EXPECT_EQ(changed.count(), 1);

    awaitTask(notifier->update(8080));  // same value: nothing to report
    EXPECT_EQ(changed.count(), 1);

    {
        velqor::testing::LogCapture log;
        awaitTask(notifier->update(0));  // refused by the validator
    }
    EXPECT_EQ(notifier->state(), 8080);
    EXPECT_EQ(stores.plain->values.value("port"), PreferenceValue(qint64{8080}));

    stores.plain->failWrites = true;
    {
        velqor::testing::LogCapture log;
        awaitTask(notifier->update(9090));  // the store fails
    }
    EXPECT_EQ(notifier->state(), 8080);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PreferencesNotifierTest, ResetRemovesTheKeyAndRebuildsTheHolder) {
    HolderSlot<AppThemeMode, QString> slot{
        Preferences::enumByName(QStringLiteral("theme_mode"), AppThemeMode::system), store};
    awaitTask(slot.get().update(AppThemeMode::dark));
    EXPECT_EQ(slot.get().state(), AppThemeMode::dark);

    awaitTask(slot.get().reset());
    EXPECT_FALSE(stores.plain->values.contains("theme_mode"));
    EXPECT_EQ(slot.holder, nullptr);
    EXPECT_EQ(slot.get().state(), AppThemeMode::system);
    EXPECT_EQ(slot.builds, 2);
}

TEST_F(PreferencesNotifierTest, ResetOfAnAbsentKeyLeavesTheStoreAndShowsTheDefault) {
    stores.plain->values.insert("other", QString("kept"));
    HolderSlot<bool, bool> slot{PreferencesNotifier<bool>::create("silent_start", false), store};
    const auto before = stores.plain->values;
    awaitTask(slot.get().reset());
    EXPECT_EQ(stores.plain->values, before);
    EXPECT_FALSE(slot.get().state());
    EXPECT_EQ(slot.builds, 2);
}

TEST_F(PreferencesNotifierTest, ResetRebuildsEvenWhenTheRemovalFails) {
    HolderSlot<bool, bool> slot{PreferencesNotifier<bool>::create("silent_start", false), store};
    awaitTask(slot.get().update(true));
    stores.plain->failWrites = true;
    velqor::testing::LogCapture log;
    awaitTask(slot.get().reset());
    EXPECT_EQ(slot.builds, 1);  // not rebuilt yet: rebuilt on next use
    EXPECT_TRUE(slot.get().state());
    EXPECT_EQ(slot.builds, 2);
    EXPECT_EQ(log.linesWith("error removing preference[silent_start]").size(), 1);
}

TEST_F(PreferencesNotifierTest, ResetWithoutAnOwnerReReadsTheStore) {
    auto notifier = PreferencesNotifier<double>::create("interval", 1.0).build(store).value();
    awaitTask(notifier->update(3.0));
    QSignalSpy changed(notifier.get(), &PreferencesNotifierBase::changed);
    awaitTask(notifier->reset());
    EXPECT_EQ(notifier->state(), 1.0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PreferencesNotifierTest, AutoDisposeHolderShowsTheStoreWhenBuiltAgain) {
    const auto declaration =
        PreferencesNotifier<bool>::createAutoDispose("disable_experimental_feature_notice");
    EXPECT_TRUE(declaration.autoDispose);
    EXPECT_FALSE(declaration.defaultValue);

    auto first = declaration.build(store).value();
    EXPECT_FALSE(first->state());
    first.reset();  // the last watcher left
    stores.plain->values.insert("disable_experimental_feature_notice", true);
    EXPECT_TRUE(declaration.build(store).value()->state());
}

TEST_F(PreferencesNotifierTest, DefaultFunctionIsAskedAtEachBuild) {
    int calls = 0;
    auto declaration = PreferencesNotifier<int>::create(
        "mixed-port", 2334, {.defaultValueFunction = [&calls]() -> std::optional<int> {
            ++calls;
            return calls == 1 ? std::optional<int>(7890) : std::nullopt;
        }});
    EXPECT_EQ(declaration.build(store).value()->state(), 7890);
    EXPECT_EQ(declaration.build(store).value()->state(), 2334);
    EXPECT_EQ(calls, 2);
}

TEST_F(PreferencesNotifierTest, BuildingBeforeTheStoreIsLoadedFails) {
    const auto built = PreferencesNotifier<bool>::create("flag", false).build(nullptr);
    ASSERT_FALSE(built);
    EXPECT_TRUE(built.error().text.contains("[flag]"));
}

TEST_F(PreferencesNotifierTest, ExposesKeyValueAndSuggestions) {
    auto notifier = PreferencesNotifier<QString>::create(
                        "connection-test-url", "http://cp.cloudflare.com",
                        {.possibleValues = QList<QString>{"http://a.example", "http://b.example"}})
                        .build(store)
                        .value();
    EXPECT_EQ(notifier->property("key").toString(), "connection-test-url");
    EXPECT_EQ(notifier->property("value").toString(), "http://cp.cloudflare.com");
    ASSERT_TRUE(notifier->possibleValues());
    EXPECT_EQ(notifier->possibleValues()->size(), 2);

    // A suggestion is not a restriction.
    awaitTask(notifier->update("http://c.example"));
    EXPECT_EQ(notifier->state(), "http://c.example");

    auto theme = Preferences::enumByName(QStringLiteral("theme_mode"), AppThemeMode::black)
                     .build(store)
                     .value();
    EXPECT_EQ(theme->property("value").toString(), "black");
}
