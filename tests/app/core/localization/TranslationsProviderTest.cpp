/*
 * Runs the translations holder in a ProviderContainer with a fake preferences platform and a
 * temporary directory of locale tables. The stored locale decides which table is read, and a table
 * that cannot be used gives the English tree. Changing the locale and rebuilding the texts are
 * separate steps, so the tests change it first and then wait with settled() before they read the
 * value. The last test adds a Strings object that receives the new trees until its subscription is
 * cancelled.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/localization/Strings.h"
#include "core/localization/TranslationsProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

using namespace velqor;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::runTask;

namespace {

class TranslationsProviderTest : public ::testing::Test {
  protected:
    // Beside a usable fr.json this writes a ru.json that is valid JSON but has the path
    // pages.setings, which English does not know, so the table is rejected.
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
        // EXPECT is used because ASSERT macros return without a value and fit only void functions.
        // After a time-out the caller still gets the state, which is then loading.
        EXPECT_TRUE(velqor::testing::processEventsUntil(
            [&] { return !container.read(translationsProvider).isLoading(); }, 5000));
        return container.read(translationsProvider);
    }

    // The order matters: tables reads from dir, and container is given a pointer to tables.
    // Members are destroyed in reverse, so the container goes before what it points to.
    QTemporaryDir dir;
    LocaleTableStore tables{dir.path()};
    FakePlatformRegistry platform;
    ProviderContainer container{
        {platform.override(), localeTableStoreProvider.overrideWithValue(&tables)}};
};

TEST_F(TranslationsProviderTest, ServesTheStoredLocaleAndFollowsItsChanges) {
    platform.plain->values.insert("locale", QString("fr"));
    // The value went straight into the fake platform and not through changeLocale, so the locale
    // holder is told to read again.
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
    // This compares pointers. first still owns its tree, so the new tree cannot have got the same
    // address by chance.
    EXPECT_NE(*again.value(), first);  // a new tree for every change
}

// A missing or damaged table never leaves the interface without texts: the
// English tree answers, with one warning that names the locale. This holds
// for the first build (start-up) as for a later change.
TEST_F(TranslationsProviderTest, AMissingOrDamagedTableIsAnsweredByEnglish) {
    write("fa.json", "{ not json");
    struct Case {
        AppLocale locale;
        const char* why;
    };
    const Case cases[] = {
        {AppLocale::fa, "not valid JSON"},
        {AppLocale::ru, "a key English does not have"},
        {AppLocale::zhCn, "no table at all"},
        {AppLocale::ptBr, "no table at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A container per case makes this a first build. The recorder starts after the preferences
        // store is ready, so the single warning is counted over the build of the tree alone.
        ProviderContainer fresh{
            {platform.override(), localeTableStoreProvider.overrideWithValue(&tables)}};
        ASSERT_TRUE(runTask(fresh.future(preferencesStoreProvider)));
        platform.plain->values.insert("locale", c.locale.name());
        velqor::testing::ScopedLogRecorder log;
        const auto tree = runTask(fresh.future(translationsProvider));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->locale(), AppLocale::en);
        EXPECT_EQ(tree->common().cancel(), "Cancel");
        const auto warnings = log.messages("translations");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(c.locale.toString())) << warnings[0].toStdString();
        const auto* line = log.find("translations", warnings[0]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->level, LoggerLevel::warning);
    }

    // After a change to a good locale, a change to a broken one is English too.
    changeLocale(AppLocale::fr);
    ASSERT_EQ(settled().value()->get()->locale(), AppLocale::fr);
    velqor::testing::ScopedLogRecorder log;
    changeLocale(AppLocale::fa);
    const auto state = settled();
    ASSERT_TRUE(state.isData());
    EXPECT_EQ((*state.value())->locale(), AppLocale::en);
    EXPECT_EQ(log.messages("translations").size(), 1);
}

// Only the latest locale's tree becomes the value.
TEST_F(TranslationsProviderTest, TheLatestChangeWins) {
    runTask(container.future(translationsProvider));
    auto& locale = container.notifier(localePreferencesProvider);
    // Both changes are begun before either is awaited. ru would end in the English tree, because
    // its table is rejected, so seeing fr shows that the earlier change did not replace the later
    // one.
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

    velqor::testing::ScopedLogRecorder log;
    changeLocale(AppLocale::ru);  // its table is broken: English answers
    settled();
    EXPECT_EQ(strings.locale(), "en");

    // The strings stand at en before the cancel, so a subscription that still ran would show below
    // as fr.
    sync.cancel();
    changeLocale(AppLocale::fr);
    settled();
    EXPECT_EQ(strings.locale(), "en");
}

}  // namespace
