#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/localization/Strings.h"
#include "core/localization/TranslationsProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/LogCapture.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::runTask;

namespace {

class TranslationsProviderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("fr.json", R"json({"common": {"cancel": "Annuler"}})json");
        write("ru.json", R"json({"pages": {"setings": {"title": "Настройки"}}})json");
        ASSERT_TRUE(runTask(container.future(preferencesStoreProvider)));
    }

    void write(const QString& name, const char* content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void changeLocale(AppLocale locale) {
        runTask(container.notifier(localePreferencesProvider).changeLocale(locale));
    }

    // The holder's state once its current build has ended.
    AsyncValue<std::shared_ptr<const Translations>> settled() {
        EXPECT_TRUE(velqor::testing::processEventsUntil(
            [&] { return !container.read(translationsProvider).isLoading(); }, 5000));
        return container.read(translationsProvider);
    }

    QTemporaryDir dir;
    LocaleTableStore tables{dir.path()};
    FakePlatformRegistry platform;
    ProviderContainer container{
        {platform.override(), localeTableStoreProvider.overrideWithValue(&tables)}};
};

}  // namespace

TEST_F(TranslationsProviderTest, ServesTheStoredLocaleAndFollowsItsChanges) {
    platform.plain->values.insert("locale", QString("fr"));
    container.invalidate(localePreferencesProvider);
    const auto first = runTask(container.future(translationsProvider));
    EXPECT_EQ(first->locale(), AppLocale::fr);
    EXPECT_EQ(first->common().cancel(), "Annuler");

    changeLocale(AppLocale::en);
    const auto english = settled();
    ASSERT_TRUE(english.isData());
    EXPECT_EQ((*english.value())->locale(), AppLocale::en);
    EXPECT_EQ((*english.value())->common().cancel(), "Cancel");

    changeLocale(AppLocale::fr);
    const auto again = settled();
    EXPECT_EQ((*again.value())->locale(), AppLocale::fr);
    EXPECT_NE(*again.value(), first);  // a new tree for every change
}

TEST_F(TranslationsProviderTest, AFailedLocaleKeepsTheLastTree) {
    changeLocale(AppLocale::fr);
    const auto french = runTask(container.future(translationsProvider));
    ASSERT_EQ(french->locale(), AppLocale::fr);

    velqor::testing::LogCapture log;
    changeLocale(AppLocale::ru);  // its table is broken
    auto state = settled();
    EXPECT_TRUE(state.hasError());
    ASSERT_TRUE(state.hasValue());
    EXPECT_EQ(*state.value(), french);

    changeLocale(AppLocale::es);  // no table at all
    state = settled();
    EXPECT_TRUE(state.hasError());
    EXPECT_EQ(*state.value(), french);

    changeLocale(AppLocale::en);  // a good locale again
    state = settled();
    ASSERT_TRUE(state.isData());
    EXPECT_EQ((*state.value())->locale(), AppLocale::en);
}

// Only the latest locale's tree becomes the value.
TEST_F(TranslationsProviderTest, TheLatestChangeWins) {
    runTask(container.future(translationsProvider));
    auto& locale = container.notifier(localePreferencesProvider);
    auto toRussian = locale.changeLocale(AppLocale::ru);
    auto toFrench = locale.changeLocale(AppLocale::fr);
    runTask(std::move(toRussian));
    runTask(std::move(toFrench));
    const auto state = settled();
    ASSERT_TRUE(state.isData());
    EXPECT_EQ((*state.value())->locale(), AppLocale::fr);
}

TEST_F(TranslationsProviderTest, StringsFollowTheHolder) {
    Strings strings;
    auto sync = syncStringsWithTranslations(container, strings);
    runTask(container.future(translationsProvider));
    EXPECT_EQ(strings.locale(), "en");

    changeLocale(AppLocale::fr);
    settled();
    EXPECT_EQ(strings.locale(), "fr");
    EXPECT_EQ(strings.translations(), *container.read(translationsProvider).value());

    velqor::testing::LogCapture log;
    changeLocale(AppLocale::ru);
    settled();
    EXPECT_EQ(strings.locale(), "fr");

    sync.cancel();
    changeLocale(AppLocale::en);
    settled();
    EXPECT_EQ(strings.locale(), "fr");
}
