/*
 * Writes small JSON tables into a temporary directory, builds translation trees from them and
 * checks which text each key gives. The fixture's store reads that directory, and build() runs a
 * locale's build task to its end and hands out the finished tree. Texts are read both through the
 * typed accessors and through the key operator, so the two ways are held to the same answers.
 * Later tests check what a second build reuses, how an absent or broken table fails, and that the
 * loader keeps its last good tree.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/localization/AppLocale.h"
#include "core/localization/LocaleTableStore.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsLoader.h"
#include "support/MessageCapture.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

// A tiny French table: a few texts, a template, a plural, a composed and a
// rich entry, and one example that an English composed entry embeds.
constexpr const char* kFrench = R"json({
  "common": {
    "appTitle": "Velqor",
    "cancel": "Annuler",
    "interval": {
      "hour": {"@plural": {"zero": "", "one": "{n} heure", "other": "{n} heures"}}
    }
  },
  "pages": {
    "proxies": {"delay": {"result": {"@template": "Latence : {delay} ms"}}},
    "settings": {
      "title": "Paramètres",
      "routing": {"routeRule": {"rule": {
        "validPortRangeEx": "80 ou 1-65000",
        "protocol": {"": "Tous"}
      }}}
    }
  },
  "dialogs": {
    "newVersion": {"msg": {"@compose": ["Une nouvelle version de ", {"@ref": "common.appTitle"}, " est disponible."]}},
    "warpLicense": {"description": {"@rich": [
      "Cloudflare WARP est un fournisseur VPN. Vous acceptez les ",
      {"@link": "tos", "@text": "Conditions d'utilisation"},
      " et la ",
      {"@link": "privacy", "@text": "Politique de confidentialité"},
      " de Cloudflare WARP."
    ]}}
  }
})json";

// Turkish has no plural rule of its own: the fallback rule applies.
constexpr const char* kTurkish = R"json({
  "common": {"interval": {"hour": {"@plural": {"zero": "", "one": "bir saat", "few": "{n} saatler", "other": "{n} saat"}}}}
})json";

// A misspelled key.
constexpr const char* kBrokenRussian = R"json({"pages": {"setings": {"title": "Настройки"}}})json";

// googletest creates a new fixture object for each test, so the tables loaded or deleted by one
// test cannot reach another. No es.json is written: the failure tests use Spanish as the table
// that cannot be read.
class LocaleTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("fr.json", kFrench);
        write("tr.json", kTurkish);
        write("ru.json", kBrokenRussian);
    }

    // A failed ASSERT here returns from write() alone, but it counts as a fatal failure of
    // SetUp(), so googletest skips the test body. The file is flushed and closed when `file` goes
    // out of scope, before the store reads it.
    void write(const QString& name, const char* content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // ASSERT macros need a function returning void, so a failed build is recorded with ADD_FAILURE
    // and a default tree is returned. Callers can therefore dereference the result without a
    // check.
    std::shared_ptr<const Translations> build(AppLocale locale) {
        auto result = testing::runTask(locale.build(store));
        if (!result) {
            ADD_FAILURE() << result.error().message().toStdString();
            return std::make_shared<const Translations>();
        }
        return *result;
    }

    static QString text(const Translations& t, const QString& key) {
        const auto entry = t[key];
        return entry && std::holds_alternative<QString>(*entry) ? std::get<QString>(*entry)
                                                                : QStringLiteral("<none>");
    }

    QTemporaryDir dir;
    // Must stay below `dir`: members are initialised in the order of their declaration, and the
    // store takes its path from `dir`.
    LocaleTableStore store{dir.path()};
};

TEST_F(LocaleTreeTest, LocaleTextsFirstThenEnglish) {
    const auto fr = build(AppLocale::fr);
    EXPECT_EQ(fr->locale(), AppLocale::fr);
    EXPECT_EQ(fr->pages().settings().title(), "Paramètres");
    EXPECT_EQ(text(*fr, "pages.settings.title"), "Paramètres");
    EXPECT_EQ(fr->common().cancel(), "Annuler");
    // not in the table: English, through both ways
    EXPECT_EQ(fr->pages().logs().title(), "Logs");
    EXPECT_EQ(text(*fr, "pages.logs.title"), "Logs");
    EXPECT_EQ(text(*fr, "dialogs.proxyInfo.download"), "Download:");
    EXPECT_EQ(text(*fr, "dialogs.proxyInfo.upload"), "Upload:");
    EXPECT_EQ(text(*fr, "pages.proxies.sortOptions.usage"), "By usage");
    // exact key paths only
    EXPECT_EQ(text(*fr, "pages.settings.routing.routeRule.rule.protocol."), "Tous");
    EXPECT_FALSE((*fr)["pages.settings.routing.routeRule.rule.protocol"].has_value());
    EXPECT_FALSE((*fr)["pages.settings"].has_value());
    EXPECT_FALSE((*fr)[""].has_value());
    EXPECT_FALSE((*fr)["pages.settings.Title"].has_value());
}

// The French table has validPortRangeEx but not validPortRange. The English entry is used for the
// latter, yet its embedded reference is looked up in the French tree; resolving it against the
// English table would bring in the English example and fail here.
TEST_F(LocaleTreeTest, EmbeddedEntriesComeFromTheSameTree) {
    const auto fr = build(AppLocale::fr);
    // English lead-in (French has none), French example
    EXPECT_EQ(fr->pages().settings().routing().routeRule().rule().validPortRange(),
              "Valid \"Port\" or \"Port Range\" like\n80 ou 1-65000");
    EXPECT_EQ(fr->dialogs().newVersion().msg(), "Une nouvelle version de Velqor est disponible.");
    EXPECT_EQ(text(*fr, "dialogs.newVersion.msg"), fr->dialogs().newVersion().msg());
}

TEST_F(LocaleTreeTest, ParameterisedPluralAndRichEntries) {
    testing::MessageCapture capture;
    const auto fr = build(AppLocale::fr);
    EXPECT_EQ(fr->pages().proxies().delay().result(120), "Latence : 120 ms");
    const auto& interval = fr->common().interval();
    // The zero form is an empty text and still counts as supplied, so 0 gives "" and not "0
    // heures". One million belongs to the French category many, which the table lacks, so the
    // other form is taken, and the number is written without group separators.
    const std::vector<std::pair<qint64, QString>> hours = {
        {0, ""}, {1, "1 heure"}, {2, "2 heures"}, {1000000, "1000000 heures"}, {-1, "-1 heures"}};
    for (const auto& [n, expected] : hours) {
        EXPECT_EQ(interval.hour(n), expected) << n;
    }
    // Read by key, a plural entry is a builder and not a text. It takes its arguments by name,
    // here "n", and must give the same text as hour(1).
    const auto entry = (*fr)["common.interval.hour"];
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(
        std::get<QString>(*std::get<TranslationBuilder>(*entry)(TranslationArgs().set("n", 1))),
        "1 heure");
    // day is not in the table: English words, French plural rule
    EXPECT_EQ(interval.day(2), "2 days");
    // The capture began before build(), so this covers the building of the tree as well as the
    // plural calls above.
    EXPECT_TRUE(capture.warnings().isEmpty());

    const auto link = [](const QString& t) { return TextSpan{t, "x", {}}; };
    const auto span = fr->dialogs().warpLicense().description(link, link);
    // The five pieces of the @rich list become five children in the same order, which puts the two
    // links at 1 and 3.
    ASSERT_EQ(span.children.size(), 5u);
    EXPECT_EQ(span.children[1], (TextSpan{"Conditions d'utilisation", "x", {}}));
    EXPECT_EQ(span.children[3], (TextSpan{"Politique de confidentialité", "x", {}}));
}

TEST_F(LocaleTreeTest, LanguageWithoutOwnPluralRuleWarnsAndFallsBack) {
    const auto tr = build(AppLocale::tr);
    // Started after the build, so that the count below holds the warnings of the hour() calls
    // alone: four calls, four warnings.
    testing::MessageCapture capture;
    const auto& interval = tr->common().interval();
    EXPECT_EQ(interval.hour(1), "bir saat");
    EXPECT_EQ(interval.hour(5), "5 saat");
    EXPECT_EQ(interval.hour(3), "3 saat");  // the fallback never picks "few"
    EXPECT_EQ(interval.hour(0), "");
    EXPECT_EQ(capture.warnings().size(), 4);
    EXPECT_TRUE(capture.warnings().first().contains("[tr]"));
}

TEST_F(LocaleTreeTest, EveryBuildIsANewTreeAndTablesStayLoaded) {
    EXPECT_FALSE(store.isLoaded(AppLocale::fr));
    const auto first = build(AppLocale::fr);
    EXPECT_TRUE(store.isLoaded(AppLocale::fr));
    // With the file gone, the second build can succeed only from the table the store already
    // holds.
    ASSERT_TRUE(QFile::remove(dir.filePath("fr.json")));
    const auto second = build(AppLocale::fr);  // no second read
    // Both trees are still alive here, so differing addresses prove separate objects, for the tree
    // as well as for a group inside it.
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(&first->pages().settings(), &second->pages().settings());
    EXPECT_EQ(second->pages().settings().title(), "Paramètres");
}

// Tells the two reasons apart: Spanish has no file and is unreadable, while the Russian file is
// good JSON with an unknown key and is invalid. The detail must give the full path of that key,
// and the rejected table must not count as loaded.
TEST_F(LocaleTreeTest, LoadFailures) {
    const auto missing = testing::runTask(AppLocale(AppLocale::es).build(store));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().locale, AppLocale::es);
    EXPECT_EQ(missing.error().reason, TranslationLoadFailure::Reason::unreadable);

    const auto broken = testing::runTask(AppLocale(AppLocale::ru).build(store));
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().reason, TranslationLoadFailure::Reason::invalid);
    EXPECT_TRUE(broken.error().detail.contains("pages.setings.title"))
        << broken.error().detail.toStdString();
    EXPECT_FALSE(store.isLoaded(AppLocale::ru));
}

// Runs a success, a failure and a success on one loader. The failure must leave the very same tree
// object in place and record the locale that was asked for, and the next success must clear that
// record.
TEST_F(LocaleTreeTest, LoaderKeepsTheLastTreeWhenALoadFails) {
    TranslationsLoader loader(&store);
    QSignalSpy changed(&loader, &TranslationsLoader::changed);
    EXPECT_EQ(loader.current(), nullptr);

    EXPECT_TRUE(testing::runTask(loader.load(AppLocale::fr)));
    ASSERT_NE(loader.current(), nullptr);
    const auto french = loader.current();
    EXPECT_EQ(french->locale(), AppLocale::fr);
    EXPECT_FALSE(loader.lastFailure().has_value());
    EXPECT_FALSE(loader.isLoading());

    EXPECT_FALSE(testing::runTask(loader.load(AppLocale::es)));
    EXPECT_EQ(loader.current(), french);
    ASSERT_TRUE(loader.lastFailure().has_value());
    EXPECT_EQ(loader.lastFailure()->locale, AppLocale::es);
    EXPECT_EQ(loader.current()->pages().settings().title(), "Paramètres");

    EXPECT_TRUE(testing::runTask(loader.load(AppLocale::en)));
    EXPECT_EQ(loader.current()->locale(), AppLocale::en);
    EXPECT_FALSE(loader.lastFailure().has_value());
    EXPECT_GE(changed.count(), 6);  // loading and result, three times
}

TEST(ShippedTables, EveryTableInTheResourcesLoads) {
    EXPECT_TRUE(QFile::exists(":/translations/en.json"));
    for (const auto locale : AppLocale::values()) {
        // A locale whose table is not in the resources is passed over and does not fail the test.
        // English is left out of the loop because its file is checked above.
        if (locale == AppLocale::en ||
            !QFile::exists(":/translations/" + locale.tableName() + ".json")) {
            continue;
        }
        const auto table = LocaleTableStore::shared().load(locale);
        EXPECT_TRUE(table.has_value()) << table.error().message().toStdString();
    }
}

}  // namespace
}  // namespace velqor
