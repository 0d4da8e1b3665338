/*
 * Runs one set of checks against each locale other than English. SetUp loads the locale's pins and
 * builds its tree through the shared store; the tests then hold the tree against the pins, against
 * the English tree and against itself, by key path and by typed accessor. translatedLocales()
 * supplies the parameters, so a locale added to AppLocale::values() is picked up without a change
 * here. A locale without a table is skipped, but a table without pins fails. A separate test feeds
 * the character lint with sample texts, so that an empty list of problems for a real table carries
 * weight.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "LocaleTextLint.h"
#include "core/localization/AppLocale.h"
#include "core/localization/LocaleTableStore.h"
#include "core/localization/Translations.h"
#include "support/MessageCapture.h"
#include "support/RunTask.h"

// One suite for every locale table the application ships. Per locale, the
// test data file tests/data/locales/<locale name>.json pins the texts that
// must stand in the table word for word ("texts"), the results of entries
// called with arguments ("calls"), the plain keys whose text is the English
// one ("sameAsEnglish") and the language named by the fallback plural warning
// ("pluralWarning", null when the language has a rule of its own). The
// character rules of each script live in support/LocaleTextLint.

namespace velqor {
namespace {

// Gives an empty object when the file cannot be opened, is not valid JSON or has something other
// than an object at its top. Callers therefore test isEmpty(), and must do so before they loop, or
// a missing file would pass with nothing checked. It serves both the pin files on disk and the
// tables in the resources, since QFile opens either kind of path.
QJsonObject readLocaleJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Needs VELQOR_SOURCE_DIR in the environment of the test run. When it is unset the path starts at
// "/tests", and SetUp stops with that path in its message. The pin file goes by name(), for
// example "ptBr.json", while the table goes by tableName().
QString localePinPath(AppLocale locale) {
    return qEnvironmentVariable("VELQOR_SOURCE_DIR") + QStringLiteral("/tests/data/locales/") +
           locale.name() + QStringLiteral(".json");
}

// The ":/" prefix means a Qt resource, so the table is the one built into the test program and
// does not depend on the working directory.
QString localeTablePath(AppLocale locale) {
    return QStringLiteral(":/translations/") + locale.tableName() + QStringLiteral(".json");
}

// Rich results as (text, link) pairs; the link builder marks a link span with
// the name of its link parameter.
QJsonArray richSpanPairs(const TextSpan& outer) {
    // Reads the direct children, one level deep. A link to "Terms of service" built for the
    // parameter tos becomes ["Terms of service", "tos"], the form the pins use under "spans".
    QJsonArray pairs;
    for (const auto& child : outer.children) {
        pairs.append(QJsonArray{child.text, child.link});
    }
    return pairs;
}

// Carries what each test needs for its locale. Google Test makes a new fixture object for each
// test and does not run the body after a skip or a fatal failure in SetUp, so the bodies may use
// pins and tree without checking them again.
class LocaleSuite : public ::testing::TestWithParam<AppLocale> {
  protected:
    void SetUp() override {
        // Has to come first, as both path helpers below take the locale.
        locale = GetParam();
        // The table is looked for before the pins: no table means there is nothing to check yet,
        // whereas a table that lacks pins is an error.
        if (!QFile::exists(localeTablePath(locale))) {
            GTEST_SKIP() << "no table for " << locale.name().toStdString();
        }
        pins = readLocaleJson(localePinPath(locale));
        ASSERT_FALSE(pins.isEmpty())
            << "a shipped table needs its pin file " << localePinPath(locale).toStdString();
        // The pin file names its own locale. This catches a file copied from another language and
        // not adapted, which would otherwise show up as a long list of differing texts.
        ASSERT_EQ(pins.value("locale").toString(), locale.name());
        // Builds through the shared store, the result being an expected value. The message of a
        // failed build is printed before the test stops.
        auto built = testing::runTask(locale.build(LocaleTableStore::shared()));
        ASSERT_TRUE(built.has_value()) << built.error().message().toStdString();
        tree = *built;
    }

    // Gives nullopt for a missing key and for a key that holds a builder, without recording a
    // failure. Callers decide what absence means: some tests require a value, others compare the
    // optional directly.
    std::optional<QString> text(const QString& key) const {
        const auto entry = (*tree)[key];
        if (!entry || !std::holds_alternative<QString>(*entry)) {
            return std::nullopt;
        }
        return std::get<QString>(*entry);
    }

    // Both ways to fail come back as an error text: no builder at the key, and a builder that
    // turns its arguments down. The caller asserts on the result and can print the reason.
    tl::expected<TranslationResult, QString> call(const QString& key,
                                                  const TranslationArgs& args) const {
        const auto entry = (*tree)[key];
        if (!entry || !std::holds_alternative<TranslationBuilder>(*entry)) {
            return tl::unexpected(QStringLiteral("no entry builder"));
        }
        return std::get<TranslationBuilder>(*entry)(args);
    }

    AppLocale locale;
    QJsonObject pins;
    // Stays null until SetUp has built it. The tree is const, so the tests can only read it.
    std::shared_ptr<const Translations> tree;
};

// An edited table text has to be edited in the pin file too, or this test fails with both versions
// shown.
TEST_P(LocaleSuite, PinnedTextsStandInTheTable) {
    const auto texts = pins.value("texts").toObject();
    // A pin file without this section would otherwise pass with no text compared.
    ASSERT_FALSE(texts.isEmpty());
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        EXPECT_EQ(text(it.key()).value_or("<none>"), it.value().toString())
            << it.key().toStdString();
    }
}

// Replays each pinned call: the arguments come from the pin, the link builders from the schema,
// and then the result and the warnings raised on the way are compared with what the pin file says.
TEST_P(LocaleSuite, PinnedCallsGiveTheirResults) {
    // A JSON null reads as an empty string, so isEmpty() below stands for "this language has its
    // own plural rule".
    const QString warned = pins.value("pluralWarning").toString();
    const auto calls = pins.value("calls").toArray();
    ASSERT_FALSE(calls.isEmpty());
    const auto schema = LocaleTableStore::english()->schema;
    for (const auto& value : calls) {
        const auto pin = value.toObject();
        const QString key = pin.value("key").toString();
        // Adds the key and the arguments to each failure inside the loop. Without it, several pins
        // for the same key could not be told apart.
        SCOPED_TRACE(key.toStdString() + " " +
                     QJsonDocument(pin.value("args").toObject())
                         .toJson(QJsonDocument::Compact)
                         .toStdString());
        TranslationArgs args;
        const auto given = pin.value("args").toObject();
        for (auto it = given.begin(); it != given.end(); ++it) {
            // The values keep the type they have in JSON, so a number in the pin reaches the
            // builder as a number and not as text.
            args.set(it.key(), it.value().toVariant());
        }
        const int index = schema->indexOf(key);
        // Stops on a pin whose key the schema does not know, before the index is used.
        ASSERT_GE(index, 0);
        for (const auto& parameter : schema->key(index).parameters) {
            if (parameter.type == TranslationParameter::Type::link) {
                // A link parameter needs a function, which JSON cannot hold. One is made for each
                // link parameter in the schema and marks its span with the parameter's name, so
                // the pinned spans show which link ended up where. The name is captured by copy.
                args.link(parameter.name, [name = parameter.name](const QString& linkText) {
                    return TextSpan{linkText, name, {}};
                });
            }
        }
        // Must exist before the call, since the warning is raised while the builder runs. A new
        // capture for each pin keeps the count below to a single call.
        testing::MessageCapture capture;
        const auto result = call(key, args);
        ASSERT_TRUE(result.has_value()) << result.error().toStdString();
        // The pin states the kind of result: with "spans" it has to be a rich text, otherwise a
        // plain one. Checking the variant first turns a wrong kind into a readable failure instead
        // of an exception from std::get.
        if (pin.contains("spans")) {
            ASSERT_TRUE(std::holds_alternative<TextSpan>(*result));
            EXPECT_EQ(richSpanPairs(std::get<TextSpan>(*result)), pin.value("spans").toArray());
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(*result));
            EXPECT_EQ(std::get<QString>(*result), pin.value("text").toString());
        }
        const bool plural = schema->key(index).kind == TranslationKind::plural;
        if (plural && !warned.isEmpty()) {
            // Exactly one warning for each plural call, so the fallback must warn again on later
            // calls and not just the first time. The language has to appear in square brackets.
            ASSERT_EQ(capture.warnings().size(), 1);
            EXPECT_TRUE(capture.warnings().first().contains("[" + warned + "]"));
        } else {
            // Reached for entries that are not plural and for languages with their own plural
            // rule. Neither may log a warning.
            EXPECT_TRUE(capture.warnings().isEmpty())
                << capture.warnings().join('\n').toStdString();
        }
    }
}

// Compares in both directions. A text equal to the English one without a pin is probably a
// forgotten translation; a pin whose text now differs from English is out of date and has to go.
TEST_P(LocaleSuite, TextsEqualToEnglishAreExactlyThePinnedOnes) {
    QSet<QString> expected;
    for (const auto& key : pins.value("sameAsEnglish").toArray()) {
        expected.insert(key.toString());
    }
    const Translations english;
    QSet<QString> same;
    for (const auto& info : LocaleTableStore::english()->schema->keys()) {
        // Builders have no text to compare until they are called, so other kinds are left out.
        // Entries marked englishOnly are left out too. What remains has kind text, so the std::get
        // below finds a QString.
        if (info.kind != TranslationKind::text || info.englishOnly) {
            continue;
        }
        // Compares an optional with a string: a key without a text counts as different, not as
        // equal.
        if (text(info.path) == std::get<QString>(*english[info.path])) {
            same.insert(info.path);
        }
    }
    // QSet has no fixed order. Sorting makes the message the same on each run, and an empty
    // difference becomes the empty string expected below.
    const auto sorted = [](const QSet<QString>& set) {
        auto list = set.values();
        list.sort();
        return list.join('\n').toStdString();
    };
    EXPECT_EQ(sorted(same - expected), "") << "left in English";
    EXPECT_EQ(sorted(expected - same), "") << "expected in English";
}

// Lints the table as stored, not the tree, so texts that the tree composes or derives are not part
// of the input.
TEST_P(LocaleSuite, CharactersFollowTheScriptRules) {
    const auto table = readLocaleJson(localeTablePath(locale));
    ASSERT_FALSE(table.isEmpty());
    QSet<QString> sameAsEnglish;
    for (const auto& key : pins.value("sameAsEnglish").toArray()) {
        sameAsEnglish.insert(key.toString());
    }
    const auto problems = testing::lintLocaleTable(locale, table, sameAsEnglish);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// Covers entries that behave alike in all locales, whatever their translation: some answer with
// the English text, some are composed, and some paths must find nothing.
TEST_P(LocaleSuite, EntriesTheTreeDerives) {
    for (const QString key : {"pages.proxies.sortOptions.usage", "dialogs.proxyInfo.download",
                              "dialogs.proxyInfo.upload"}) {
        // These keys give the English text in each locale. The temporary English tree lives to the
        // end of the statement, long enough for the comparison.
        EXPECT_EQ(text(key), std::get<QString>(*Translations()[key])) << key.toStdString();
    }
    // This key ends in a dot that is part of its name. The next loop makes sure that the path
    // without the dot finds nothing.
    EXPECT_TRUE(text("pages.settings.routing.routeRule.rule.protocol.").has_value());
    for (const QString key :
         {"pages.settings.routing.routeRule.rule.protocol", "pages.settings", "", "Common.ok"}) {
        EXPECT_FALSE((*tree)[key].has_value()) << key.toStdString();
    }
    const auto message = text("dialogs.newVersion.msg");
    ASSERT_TRUE(message.has_value());
    // The application name has to be in the sentence in each language. The comparison after it
    // shows that path and accessor compose the same text.
    EXPECT_TRUE(message->contains("Velqor"));
    EXPECT_EQ(*message, tree->dialogs().newVersion().msg());

    const auto& rule = tree->pages().settings().routing().routeRule().rule();
    // Pairs of a composed text and the example it must end with. The lead-in differs by language,
    // so only its shape is checked.
    const std::vector<std::pair<QString, QString>> composed = {
        {rule.validUrl(), rule.validUrlEx()},
        {rule.validProcessName(), rule.validProcessNameEx()},
        {rule.validProcessPath(), rule.validProcessPathEx()},
        {rule.validPortRange(), rule.validPortRangeEx()},
        {rule.validIpCidr(), rule.validIpCidrEx()},
        {rule.validDomain(), rule.validDomainEx()},
        {rule.validDomainSuffix(), rule.validDomainSuffixEx()},
    };
    for (const auto& [whole, example] : composed) {
        EXPECT_TRUE(whole.endsWith("\n" + example)) << whole.toStdString();
        // Cuts off the example and the line break before it. With the English texts as an example,
        // the whole has 47 characters and "80 or 1-65000" has 13, so 47 - 13 - 1 = 33 remain,
        // which is the first line. It must not be empty and must not contain a further line break.
        const QString leadIn = whole.left(whole.size() - example.size() - 1);
        EXPECT_FALSE(leadIn.isEmpty());
        EXPECT_FALSE(leadIn.contains('\n')) << whole.toStdString();
    }
}

// Says nothing about whether a text is right, only that both routes lead to the same one. An
// accessor wired to the wrong key shows up here.
TEST_P(LocaleSuite, TypedAccessorsAgreeWithTheKeyPath) {
    testing::MessageCapture capture;  // the fallback plural rule may warn
    // A failed ASSERT inside the lambda leaves the lambda, not the test, so the later pairs are
    // still compared.
    const auto same = [this](const QString& key, const TranslationArgs& args,
                             const QString& typed) {
        const auto result = call(key, args);
        ASSERT_TRUE(result.has_value()) << key.toStdString();
        EXPECT_EQ(std::get<QString>(*result), typed) << key.toStdString();
    };
    const auto& interval = tree->common().interval();
    // The numbers are spread over different plural forms. In Russian, for example, 1, 21 and 101
    // take one form, 2 a second, and 0 and 5 a third, so a route that looked for n == 1 alone
    // would disagree.
    for (const qint64 n : {0, 1, 2, 5, 21, 101}) {
        same("common.interval.hour", TranslationArgs().set("n", n), interval.hour(n));
        same("common.interval.day", TranslationArgs().set("n", n), interval.day(n));
    }
    const auto& profiles = tree->pages().profiles();
    same("pages.proxies.delay.result", TranslationArgs().set("delay", 120),
         tree->pages().proxies().delay().result(120));
    same("pages.profiles.activeProfileName", TranslationArgs().set("name", "A"),
         profiles.activeProfileName("A"));
    same("pages.profiles.nonActiveProfileName", TranslationArgs().set("name", "A"),
         profiles.nonActiveProfileName("A"));
    same("pages.profiles.freeSubNotFoundForRegion", TranslationArgs().set("region", "ir"),
         profiles.freeSubNotFoundForRegion("ir"));
    same("pages.profiles.msg.update.successNamed", TranslationArgs().set("name", "A"),
         profiles.msg().update().successNamed("A"));
    same("pages.profiles.msg.update.failureNamed", TranslationArgs().set("name", "A"),
         profiles.msg().update().failureNamed("A"));
    same("pages.settings.routing.perAppProxy.autoSelection.toast.regionNotFound",
         TranslationArgs().set("region", "cn"),
         tree->pages().settings().routing().perAppProxy().autoSelection().toast().regionNotFound(
             "cn"));
    const auto& subscription = tree->components().subscriptionInfo();
    same("components.subscriptionInfo.remainingDuration", TranslationArgs().set("duration", 3),
         subscription.remainingDuration(3));
    same("components.subscriptionInfo.remainingTrafficSemanticLabel",
         TranslationArgs().set("consumed", "1 GB").set("total", "2 GB"),
         subscription.remainingTrafficSemanticLabel("1 GB", "2 GB"));
    // Both links get the same mark, which is enough here: the two routes are compared with each
    // other, not with a fixed text.
    const auto link = [](const QString& t) { return TextSpan{t, "x", {}}; };
    const auto result = call("dialogs.warpLicense.description",
                             TranslationArgs().link("tos", link).link("privacy", link));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(std::get<TextSpan>(*result), tree->dialogs().warpLicense().description(link, link));
    // An absent entry is an empty optional and does not equal the accessor's text, so no separate
    // check for a value is needed.
    EXPECT_EQ(text("common.clear"), tree->common().clear());
    EXPECT_EQ(text("pages.proxies.title"), tree->pages().proxies().title());
    EXPECT_EQ(text("pages.settings.title"), tree->pages().settings().title());
}

// The lint itself: each rule turns down a text that breaks it.
TEST(LocaleTextLint, EachRuleCatchesItsFault) {
    // One sample text with the key it is placed under. The rule is a fragment of the problem
    // message, so rewording a message in the lint can break rows here.
    struct Case {
        AppLocale locale;
        const char* key;
        QString text;
        const char* rule;  // empty: no problem
    };
    // The zero-width non-joiner is invisible, so it is added by name to keep the samples readable.
    // Between Persian letters it is accepted; at the start of a text it is reported.
    const QString zwnj(QChar(0x200C));
    // Rows with an empty rule guard against a lint that is too strict, the others against one that
    // is too lax. They often come as near pairs: "启用 DNS 路由" passes, and "启用DNS 路由" fails for the
    // missing space. Some differ by key alone: the heart is accepted for ptBr and es at intro.info
    // and reported at common.clear.
    const std::vector<Case> cases = {
        {AppLocale::fa, "common.clear", "پاک" + zwnj + "سازی", ""},
        {AppLocale::fa, "common.clear", QString(QChar(0x0643)) + "لیک", "Arabic kaf"},
        {AppLocale::fa, "common.clear", "پاک سازی?", "ASCII or curly"},
        {AppLocale::fa, "common.clear", zwnj + "پاک", "non-joiner outside"},
        {AppLocale::fa, "common.clear", "پروکسی" + zwnj + "های TLS", ""},
        {AppLocale::fa, "common.clear", "ترفندهای TLS", "plural ending"},
        {AppLocale::fa, "common.clear", "همه پروکسیها", "plural ending"},
        {AppLocale::fa, "common.clear", "تنها یک", ""},
        {AppLocale::fa, "common.clear", "۱۲", "non-ASCII digit"},
        {AppLocale::fa, "common.clear", "URL", "no Persian letter"},
        {AppLocale::fa, "common.clear", "پاک" + QString(QChar(0x200F)), "forbidden mark"},
        {AppLocale::ru, "common.clear", "Очистить", ""},
        {AppLocale::ru, "common.clear", "Еще ещё", "yo"},
        {AppLocale::ru, "common.clear", "Порт :", "space before"},
        {AppLocale::ru, "common.clear", "Да — нет", "em dash"},
        {AppLocale::ru, "common.clear", "«Порт»", "typographic quotes"},
        {AppLocale::ru, "common.clear", "Clear", "no Cyrillic"},
        {AppLocale::zhCn, "common.clear", "启用 DNS 路由", ""},
        {AppLocale::zhCn, "common.clear", "启用DNS 路由", "next to Latin"},
        {AppLocale::zhCn, "common.clear", "丟失", "outside GB 2312"},
        {AppLocale::zhCn, "common.clear", "确定, 吗", "ASCII sentence"},
        {AppLocale::zhCn, "common.clear", "端口 ：", "space next to full-width"},
        {AppLocale::zhCn, "common.clear", "更新\"X\" 失败", "quote touching"},
        {AppLocale::zhCn, "common.clear", "“自动”", "curly quotes"},
        {AppLocale::zhCn, "common.clear", " 清除", "leading or trailing"},
        {AppLocale::ptBr, "common.clear", "Versão atual: ", ""},
        {AppLocale::ptBr, "common.clear", "Limpar ✓", "outside Latin-1"},
        {AppLocale::ptBr, "intro.info", "Feito com ❤️ por", ""},
        {AppLocale::ptBr, "common.clear", "Feito com ❤️ por", "outside Latin-1"},
        {AppLocale::ptBr, "common.clear", "Dê um toque", ""},
        {AppLocale::ptBr, "common.clear", "Voc' está", "apostrophe"},
        {AppLocale::ptBr, "common.clear", "Pronto!", "exclamation"},
        {AppLocale::ptBr, "common.clear", "“Porta”", "typographic quotes"},
        {AppLocale::ptBr, "common.clear", "Porta :", "space before"},
        {AppLocale::tr, "common.clear", "İptal", ""},
        {AppLocale::tr, "common.clear", "WARP'ı etkinleştir", ""},
        {AppLocale::tr, "common.clear", "Iptal", "ASCII I"},
        {AppLocale::tr, "common.clear", "Proxy’ler", "typographic"},
        {AppLocale::tr, "common.clear", "Proxy ' ler", "apostrophe without"},
        {AppLocale::tr, "common.clear", "Ömer", "outside the Turkish"},
        {AppLocale::tr, "common.clear", "Tamam!", "exclamation"},
        {AppLocale::tr, "common.clear", "Port :", "space before"},
        {AppLocale::ar, "common.clear", "مزود VPN مجاني لـ WireGuard، حقًا؟", ""},
        {AppLocale::ar, "common.clear", "حسناً?", "Western question mark"},
        {AppLocale::ar, "common.clear", "مسح, حذف", "Western question mark"},
        {AppLocale::ar, "common.clear", "مسح" + zwnj + "حذف", "joiner"},
        {AppLocale::ar, "common.clear", "پاک", "Persian letter"},
        {AppLocale::ar, "common.clear", "٣ ساعات", "non-ASCII digit"},
        {AppLocale::ar, "common.clear", "بـبطء", "tatweel"},
        {AppLocale::ar, "common.clear", "VPN", "no Arabic letter"},
        {AppLocale::ar, "common.clear", "مسح" + QString(QChar(0x200F)), "forbidden mark"},
        {AppLocale::es, "common.clear", "Borrar", ""},
        {AppLocale::es, "dialogs.windowClosing.alertMessage", "¿Ocultar o salir?", ""},
        {AppLocale::es, "dialogs.windowClosing.alertMessage", "Ocultar o salir?", "inverted mark"},
        {AppLocale::es, "common.clear", "¿Borrar?", "question outside"},
        {AppLocale::es, "common.clear", "Puerto :", "space before"},
        {AppLocale::es, "common.clear", "¡Listo!", "exclamation"},
        {AppLocale::es, "common.clear", "“Listo”", "typographic quote"},
        {AppLocale::es, "common.clear", "Listo ❤️", "outside the set"},
        {AppLocale::es, "intro.info", "Hecho con ❤️", ""},
        {AppLocale::fr, "common.clear", "Port : \"a\" ?", ""},
        {AppLocale::fr, "common.clear", "https://example.com C:Pro", ""},
        {AppLocale::fr, "common.clear", "Port:", "no space before"},
        {AppLocale::fr, "common.clear", "Vraiment?", "no space before"},
        {AppLocale::fr, "common.clear", "Conditions d’utilisation", "typographic"},
        {AppLocale::fr, "common.clear", "Œuvre", "outside the set"},
        {AppLocale::id, "common.clear", "Port: \"a\"?", ""},
        {AppLocale::id, "common.clear", "Versi é", "outside the set"},
        {AppLocale::id, "common.clear", "Anda's", "apostrophe"},
        {AppLocale::id, "common.clear", "Port :", "space before"},
        {AppLocale::zhTw, "common.clear", "更新「Work」失敗", ""},
        {AppLocale::zhTw, "common.clear", "更新 「Work」 失敗", "corner bracket"},
        {AppLocale::zhTw, "common.clear", "更新 \"Work\" 失敗", "ASCII quote"},
        {AppLocale::zhTw, "common.clear", "更新「Work失敗", "unbalanced corner"},
        {AppLocale::zhTw, "common.clear", "剪贴板", "outside Big5"},
        {AppLocale::zhTw, "common.clear", "啟用DNS", "next to Latin"},
    };
    for (const auto& c : cases) {
        // the text stands at its key: some rules hold for one key only
        const auto path = QString::fromUtf8(c.key).split('.');
        QJsonValue table = c.text;
        // Wraps the text from the innermost name outwards, hence the reverse iterators:
        // "common.clear" first gives {"clear": text} and then {"common": {"clear": text}}.
        for (auto it = path.crbegin(); it != path.crend(); ++it) {
            table = QJsonObject{{*it, table}};
        }
        const auto problems = testing::lintLocaleTable(c.locale, table.toObject(), {});
        const QString rule = QString::fromUtf8(c.rule);
        if (rule.isEmpty()) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        } else {
            // The expected rule needs to be among the problems. A sample may break others as well,
            // so their number is not checked.
            EXPECT_TRUE(problems.join('\n').contains(rule))
                << c.text.toStdString() << " -> " << problems.join('\n').toStdString();
        }
    }
    // The pair says the same in Traditional and in Simplified characters. Big5 encodes the
    // Traditional form and lacks characters of the Simplified one, which is what lets it tell the
    // two apart.
    EXPECT_TRUE(testing::encodableIn("Big5", "剪貼簿"));
    EXPECT_FALSE(testing::encodableIn("Big5", "剪贴板"));
}

// English is left out because it is the reference: compared with itself, each of its texts would
// count as untranslated. The order of AppLocale::values() is kept.
std::vector<AppLocale> translatedLocales() {
    std::vector<AppLocale> locales;
    for (const auto locale : AppLocale::values()) {
        if (locale != AppLocale::en) {
            locales.push_back(locale);
        }
    }
    return locales;
}

INSTANTIATE_TEST_SUITE_P(Tables, LocaleSuite, ::testing::ValuesIn(translatedLocales()),
                         [](const ::testing::TestParamInfo<AppLocale>& info) {
                             // Names each instance by its locale, as in
                             // Tables/LocaleSuite.CharactersFollowTheScriptRules/ptBr, so one
                             // language can be picked with a filter. Google Test accepts letters,
                             // digits and underscores here and needs each name to be unique.
                             return info.param.name().toStdString();
                         });

}  // namespace
}  // namespace velqor
