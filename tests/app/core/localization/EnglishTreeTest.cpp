/*
 * Checks the English table and the tree built on it: key counts, parameters, lookup by path, typed
 * accessors, builders and rich texts, then the list of locales. The tree tests make a default
 * Translations, which is the English tree, and read entries by two routes: an accessor chain such
 * as en.pages().settings().title(), or operator[] with a dotted path, which finds a QString or a
 * TranslationBuilder. The helpers text() and call() unwrap what the path finds and record a
 * failure when the kind is wrong. Counts and texts are literals, so adding or removing a key means
 * changing the numbers here too.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "core/localization/AppLocale.h"
#include "core/localization/AppLocaleUtils.h"
#include "core/localization/LocaleTableStore.h"
#include "core/localization/Translations.h"
#include "gen/translations/TranslationKey.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

// Hands out a reference after the value returned by english() is gone, so it counts on the schema
// being kept alive elsewhere for as long as a test uses it.
const TranslationSchema& schema() {
    return *LocaleTableStore::english()->schema;
}

// Gives the plain text at a path. A missing key and a key that holds a builder are treated alike:
// the failure names the key and a null QString comes back. ADD_FAILURE does not leave the test, so
// a comparison that follows usually reports a second failure for the same key.
QString text(const Translations& t, const QString& key) {
    const auto entry = t[key];
    if (!entry || !std::holds_alternative<QString>(*entry)) {
        ADD_FAILURE() << key.toStdString() << " is no text entry";
        return {};
    }
    return std::get<QString>(*entry);
}

// Runs the builder at a path. The result is a variant of QString and TextSpan, and callers pick
// the side with std::get, which throws when the entry gave the other kind. The failure paths
// return an empty QString, so a caller that asks for a TextSpan then gets the exception on top of
// the recorded failure.
TranslationResult call(const Translations& t, const QString& key, const TranslationArgs& args) {
    const auto entry = t[key];
    if (!entry || !std::holds_alternative<TranslationBuilder>(*entry)) {
        ADD_FAILURE() << key.toStdString() << " is no builder entry";
        return QString();
    }
    // The entry can exist and still turn its arguments down, in which case the result carries an
    // error text instead of a value.
    auto result = std::get<TranslationBuilder>(*entry)(args);
    if (!result) {
        ADD_FAILURE() << key.toStdString() << ": " << result.error().toStdString();
        return QString();
    }
    return *result;
}

// Makes a link builder that marks its span with a target, so a test can tell which builder was
// applied to which words: linkTo("tos") called with "Terms of service" gives TextSpan{"Terms of
// service", "tos", {}}. The target is captured by value because the builder outlives the argument.
SpanBuilder linkTo(const QString& target) {
    return [target](const QString& linkText) { return TextSpan{linkText, target, {}}; };
}

// The group counts must add up to the total: 62 + 3 + 272 + 22 + 50 + 9 + 25 = 443. The total is
// checked against the schema and against the generated constant, so the two cannot drift apart.
TEST(EnglishTable, KeyCountsPerTopLevelGroup) {
    QMap<QString, int> counts;
    for (const auto& info : schema().keys()) {
        // Takes the part before the first dot, so "pages.settings.title" counts under "pages". A
        // group seen for the first time starts at 0.
        ++counts[info.path.section(QLatin1Char('.'), 0, 0)];
    }
    const QMap<QString, int> expected = {{"common", 62},     {"intro", 3},    {"pages", 272},
                                         {"components", 22}, {"dialogs", 50}, {"connection", 9},
                                         {"errors", 25}};
    // The maps are compared whole, so a group that is not listed fails the test just as a wrong
    // count does.
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(schema().size(), 443);
    EXPECT_EQ(kTranslationKeyCount, 443);
}

// Sorts the same 443 keys by kind: 418 + 12 + 2 + 3 + 8 = 443. An entry that changes its kind
// moves two of these numbers, even though the total stays.
TEST(EnglishTable, EntryKindsAndTypedShape) {
    QMap<TranslationKind, int> kinds;
    int typedWithParameters = 0;
    int englishOnly = 0;
    for (const auto& info : schema().keys()) {
        ++kinds[info.kind];
        const bool takesParameters = !info.parameters.empty();
        // An entry marked keyPathOnly is left out here although it takes parameters. With 17
        // entries that take parameters and 12 counted here, 5 are reached through their builder
        // alone.
        if (takesParameters && !info.keyPathOnly) {
            ++typedWithParameters;
        }
        englishOnly += info.englishOnly ? 1 : 0;
    }
    EXPECT_EQ(kinds[TranslationKind::text], 418);
    EXPECT_EQ(kinds[TranslationKind::parameterised], 12);
    EXPECT_EQ(kinds[TranslationKind::plural], 2);
    EXPECT_EQ(kinds[TranslationKind::rich], 3);
    EXPECT_EQ(kinds[TranslationKind::composed], 8);
    // 17 entries take parameters, 12 of them through typed accessors.
    EXPECT_EQ(typedWithParameters, 12);
    EXPECT_EQ(englishOnly, 3);
    EXPECT_EQ(kTranslationTypedGroupCount, 69);
}

// Pins the name, type and order of the parameters, since the vectors are compared element by
// element. The kinds agree with the table: 2 plural, 3 rich and 12 parameterised entries make its
// 17 rows.
TEST(EnglishTable, ParametersOfTheEntriesThatTakeThem) {
    using P = TranslationParameter;
    using T = P::Type;
    const std::vector<std::pair<QString, std::vector<P>>> table = {
        {"common.interval.day", {{"n", T::integer}}},
        {"common.interval.hour", {{"n", T::integer}}},
        {"intro.termsAndPolicyCaution", {{"tap", T::link}}},
        {"intro.info", {{"tap_source", T::link}, {"tap_license", T::link}}},
        {"pages.proxies.delay.result", {{"delay", T::integer}}},
        {"pages.profiles.activeProfileName", {{"name", T::any}}},
        {"pages.profiles.nonActiveProfileName", {{"name", T::any}}},
        {"pages.profiles.freeSubNotFoundForRegion", {{"region", T::text}}},
        {"pages.profiles.msg.update.successNamed", {{"name", T::any}}},
        {"pages.profiles.msg.update.failureNamed", {{"name", T::any}}},
        {"pages.settings.routing.perAppProxy.autoSelection.toast.regionNotFound",
         {{"region", T::text}}},
        {"pages.settings.routing.perAppProxy.autoSelection.dialog.msg", {{"region", T::any}}},
        {"components.subscriptionInfo.remainingDuration", {{"duration", T::any}}},
        {"components.subscriptionInfo.remainingDurationNew", {{"duration", T::any}}},
        {"components.subscriptionInfo.remainingTrafficSemanticLabel",
         {{"consumed", T::text}, {"total", T::text}}},
        {"dialogs.warpLicense.description", {{"tos", T::link}, {"privacy", T::link}}},
        {"dialogs.confirmation.routeRule.delete.msg", {{"rulename", T::any}}},
    };
    int withParameters = 0;
    for (const auto& info : schema().keys()) {
        withParameters += info.parameters.empty() ? 0 : 1;
    }
    // Closes the table from the other side: a new entry with parameters that has no row below
    // would make this 18, while the loop over the table would not notice it.
    EXPECT_EQ(withParameters, 17);
    for (const auto& [key, parameters] : table) {
        const int index = schema().indexOf(key);
        // An unknown key gives a negative index, which must not reach schema().key() on the next
        // line.
        ASSERT_GE(index, 0) << key.toStdString();
        EXPECT_EQ(schema().key(index).parameters, parameters) << key.toStdString();
    }
}

// Covers the three outcomes of the English plural: nothing for zero, the singular for one, and the
// number with the plural for the rest.
TEST(EnglishTree, PluralIntervals) {
    const Translations en;
    const auto& interval = en.common().interval();
    // Zero gives an empty text, not "0 hours". Null and empty QStrings compare equal, so either
    // satisfies the check.
    EXPECT_EQ(interval.hour(0), QString());
    EXPECT_EQ(interval.hour(1), "1 hour");
    EXPECT_EQ(interval.hour(2), "2 hours");
    EXPECT_EQ(interval.day(0), QString());
    EXPECT_EQ(interval.day(1), "1 day");
    EXPECT_EQ(interval.day(30), "30 days");
    // the builder gives what the accessor gives
    EXPECT_EQ(std::get<QString>(call(en, "common.interval.hour", TranslationArgs().set("n", 0))),
              QString());
    EXPECT_EQ(std::get<QString>(call(en, "common.interval.day", TranslationArgs().set("n", 30))),
              "30 days");
}

// A path must match a key character by character. There is no trimming, no case folding, and no
// answer for a path that stops at a group.
TEST(EnglishTree, KeyPathLookupIsExact) {
    const Translations en;
    // The trailing dot belongs to this key. The same path without it must find nothing, and the
    // dot added to "pages.settings.title" must not be dropped to make that path match.
    EXPECT_EQ(text(en, "pages.settings.routing.routeRule.rule.protocol."), "All");
    EXPECT_EQ(text(en, "pages.settings.title"), "Settings");
    // the country's own name, which the Turkish table keeps as it is
    EXPECT_EQ(text(en, "pages.settings.routing.regions.tr"), "Türkiye (tr)");
    // In turn: two paths that stop short of a text, the empty path, a wrong case, a trailing
    // space, a trailing dot, and a name that does not exist.
    for (const QString path : {"pages.settings.routing.routeRule.rule.protocol", "pages.settings",
                               "", "Pages.settings.title", "pages.settings.title ",
                               "pages.settings.title.", "nothing.here"}) {
        EXPECT_FALSE(en[path].has_value()) << path.toStdString();
    }
    // the keys no other locale holds
    EXPECT_EQ(text(en, "dialogs.proxyInfo.download"), "Download:");
    EXPECT_EQ(text(en, "dialogs.proxyInfo.upload"), "Upload:");
    EXPECT_EQ(text(en, "pages.proxies.sortOptions.usage"), "By usage");
    // every key answers
    for (const auto& info : schema().keys()) {
        EXPECT_TRUE(en[info.path].has_value()) << info.path.toStdString();
    }
}

// Checks how values are placed into the sentences. Entries with a typed accessor are mostly called
// through it, the others through their builder.
TEST(EnglishTree, ParameterisedEntries) {
    const Translations en;
    EXPECT_EQ(std::get<QString>(
                  call(en, "pages.proxies.delay.result", TranslationArgs().set("delay", 250))),
              "Delay: 250ms");
    EXPECT_EQ(en.pages().proxies().delay().result(250), "Delay: 250ms");

    // The duration has the type any, so the same accessor takes a text such as "∞" and a number
    // such as 12.
    const auto& info = en.components().subscriptionInfo();
    EXPECT_EQ(info.remainingDuration(QStringLiteral("∞")), "∞ days remaining");
    EXPECT_EQ(info.remainingDuration(12), "12 days remaining");
    EXPECT_EQ(info.remainingTrafficSemanticLabel("1 GB", "10 GB"),
              "1 GB of 10 GB traffic consumed");
    EXPECT_EQ(std::get<QString>(call(en, "components.subscriptionInfo.remainingDurationNew",
                                     TranslationArgs().set("duration", 3))),
              "3 days");

    const auto& profiles = en.pages().profiles();
    EXPECT_EQ(profiles.activeProfileName("Work"), "Active profile name: \"Work\".");
    EXPECT_EQ(profiles.nonActiveProfileName("Work"), "Select \"Work\" as active profile");
    // The region goes in as the code the caller passes. It is not turned into a country name.
    EXPECT_EQ(profiles.freeSubNotFoundForRegion("ir"),
              "No free subscription was found for \"ir\" region.");
    EXPECT_EQ(profiles.msg().update().successNamed("Work"), "\"Work\" updated successfully");
    EXPECT_EQ(profiles.msg().update().failureNamed("Work"), "Failed to update \"Work\"");
    EXPECT_EQ(
        en.pages().settings().routing().perAppProxy().autoSelection().toast().regionNotFound("cn"),
        "Auto selection not found, region \"cn\"");
    EXPECT_EQ(std::get<QString>(call(en, "dialogs.confirmation.routeRule.delete.msg",
                                     TranslationArgs().set("rulename", "Ads"))),
              "Are you sure you want to delete the \"Ads\" rule?");

    // Outside text goes in as it is: no markup is interpreted or added.
    EXPECT_EQ(profiles.activeProfileName("<b>x</b> & {name}"),
              "Active profile name: \"<b>x</b> & {name}\".");
}

// A builder answers with an error, not with a half-filled text, when an argument is absent
// ("delay" not set), cannot serve as its type ("soon" for an integer), or when one of two links is
// missing ("tos" without "privacy").
TEST(EnglishTree, BuilderReportsMissingOrUnusableArguments) {
    const Translations en;
    const auto entry = en["pages.proxies.delay.result"];
    ASSERT_TRUE(entry.has_value());
    // The reference points into entry, which is why the looked-up value is kept in a local
    // variable for the calls below.
    const auto& builder = std::get<TranslationBuilder>(*entry);
    EXPECT_FALSE(builder(TranslationArgs()).has_value());
    EXPECT_FALSE(builder(TranslationArgs().set("delay", "soon")).has_value());
    // Here the looked-up entry is a temporary. It lives to the end of the full expression, so the
    // builder is still there while it is called.
    EXPECT_FALSE(std::get<TranslationBuilder>(*en["dialogs.warpLicense.description"])(
                     TranslationArgs().link("tos", linkTo("tos")))
                     .has_value());
}

// A rich text is an outer span without text of its own whose children alternate between plain text
// and links. The whole structure is compared for one entry, and the number of children and the
// plain text for the others.
TEST(EnglishTree, RichTexts) {
    const Translations en;
    const TextSpan expected{
        {},
        {},
        {TextSpan{"Cloudflare WARP is a free WireGuard VPN provider. By enabling this option you "
                  "are agreeing to the Cloudflare WARP's ",
                  {},
                  {}},
         TextSpan{"Terms of service", "tos", {}}, TextSpan{" and ", {}, {}},
         TextSpan{"Privacy policy", "privacy", {}}, TextSpan{".", {}, {}}}};
    // The two links have the same type, so a swapped order would compile. The distinct targets
    // reveal it: "Terms of service" has to carry "tos".
    EXPECT_EQ(en.dialogs().warpLicense().description(linkTo("tos"), linkTo("privacy")), expected);
    EXPECT_EQ(std::get<TextSpan>(call(
                  en, "dialogs.warpLicense.description",
                  TranslationArgs().link("tos", linkTo("tos")).link("privacy", linkTo("privacy")))),
              expected);

    const auto caution = std::get<TextSpan>(
        call(en, "intro.termsAndPolicyCaution", TranslationArgs().link("tap", linkTo("terms"))));
    // The sentence ends with its link, so there are two children and no empty span after the link.
    EXPECT_EQ(caution.children.size(), 2u);
    EXPECT_EQ(caution.children.back(), (TextSpan{"Terms and conditions", "terms", {}}));
    EXPECT_EQ(caution.toPlainText(), "By continuing you agree to Terms and conditions");

    const auto info = std::get<TextSpan>(call(en, "intro.info",
                                              TranslationArgs()
                                                  .link("tap_source", linkTo("source"))
                                                  .link("tap_license", linkTo("license"))));
    // The plain text joins the children in order and leaves the targets out.
    EXPECT_EQ(info.toPlainText(), QStringLiteral("Made with ❤️ - Open Source (License)"));
    // Two links with text before, between and after them make five children.
    EXPECT_EQ(info.children.size(), 5u);
}

// Composed entries are put together from other texts, yet a path lookup gives them as plain text,
// which is why text() can read them and no builder is involved.
TEST(EnglishTree, ComposedEntries) {
    const Translations en;
    EXPECT_EQ(en.dialogs().newVersion().msg(),
              "A new version of Velqor is available. Would you like to update now?");
    EXPECT_EQ(text(en, "dialogs.newVersion.msg"), en.dialogs().newVersion().msg());

    const auto& rule = en.pages().settings().routing().routeRule().rule();
    EXPECT_EQ(rule.validPortRange(), "Valid \"Port\" or \"Port Range\" like\n80 or 1-65000");
    // Splitting shows that there is exactly one line break, between the lead-in and the example.
    EXPECT_EQ(rule.validPortRange().split('\n'),
              QStringList({"Valid \"Port\" or \"Port Range\" like", "80 or 1-65000"}));
    const QString prefix = "pages.settings.routing.routeRule.rule.";
    for (const QString name : {"validUrl", "validProcessName", "validProcessPath", "validPortRange",
                               "validIpCidr", "validDomain", "validDomainSuffix"}) {
        const QString composed = text(en, prefix + name);
        const QString example = text(en, prefix + name + "Ex");
        // Each of these texts has a partner key with "Ex" appended, for example validUrl and
        // validUrlEx. The composed text must end with that partner after "like" and a line break,
        // so a changed example has to show up in both.
        EXPECT_TRUE(composed.endsWith("like\n" + example)) << name.toStdString();
    }
}

// Spot checks of texts that are easy to break by tidying or by mixing up similar keys.
TEST(EnglishTree, TextsGivenByTheTable) {
    const Translations en;
    const auto& settings = en.pages().settings();
    // The trailing space is part of the text and must survive.
    EXPECT_EQ(settings.warp().detourModes().proxyOverWarp(), "Detour proxies through WARP ");
    EXPECT_EQ(settings.inbound().serviceModes().tun(), "VPN");
    EXPECT_EQ(text(en, "pages.settings.inbound.shortServiceModes.tun"), "VPN");
    EXPECT_EQ(settings.inbound().serviceModes().tunService(), "VPN service");
    EXPECT_EQ(text(en, "pages.settings.inbound.shortServiceModes.tunService"), "VPN service");
    EXPECT_EQ(en.common().appTitle(), "Velqor");
    // delete and continue are C++ keywords, so these two accessors have altered names. The texts
    // themselves are not altered.
    EXPECT_EQ(en.common().delete_(), "Delete");
    EXPECT_EQ(en.common().kContinue(), "Continue");
    EXPECT_EQ(en.errors().singbox().missingPrivilegeMsg(),
              "VPN mode requires administrator privileges. Either relaunch the app as "
              "administrator or change service mode.");
    EXPECT_EQ(en.connection().connecting(), "Connecting...");
    // The same words stand under three separate keys, and each one is read by its own path.
    EXPECT_EQ(text(en, "pages.profiles.msg.invalidUrl"), "Invalid URL");
    EXPECT_EQ(en.pages().profileDetails().form().invalidUrl(), "Invalid URL");
    EXPECT_EQ(en.errors().profiles().invalidUrl(), "Invalid URL");
}

// Compares addresses, not contents. A group keeps its address for repeated calls, so a reference
// such as settings in the test above may be held while its tree lives. Two trees have separate
// groups with equal texts.
TEST(EnglishTree, GroupsAreCreatedOnceAndBelongToTheirTree) {
    const Translations en;
    EXPECT_EQ(&en.pages(), &en.pages());
    EXPECT_EQ(&en.pages().settings(), &en.pages().settings());
    const Translations other;
    EXPECT_NE(&other.pages().settings(), &en.pages().settings());
    EXPECT_EQ(other.pages().settings().title(), en.pages().settings().title());
}

TEST(EnglishTree, BuildGivesANewEnglishTreeEachTime) {
    // The temporary AppLocale lives until runTask has returned, so it is there for the whole run
    // of the task.
    auto first = testing::runTask(AppLocale(AppLocale::en).build());
    auto second = testing::runTask(AppLocale(AppLocale::en).build());
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    // Both trees are still held at this point. Had the first been released, the second could have
    // been given the same address and the comparison would mean nothing.
    EXPECT_NE(first->get(), second->get());
    EXPECT_EQ((*first)->locale(), AppLocale::en);
    EXPECT_EQ((*first)->pages().settings().title(), "Settings");
}

// Position matters: index() is the place in values(), so inserting a locale in the middle shifts
// those after it.
TEST(AppLocale, ValuesInTheirFixedOrder) {
    struct Row {
        AppLocale::Value value;
        const char* name;
        const char* language;
        // Null for a locale without a country code.
        const char* country;
        bool rtl;
    };
    const std::vector<Row> rows = {
        {AppLocale::en, "en", "en", nullptr, false},  {AppLocale::ar, "ar", "ar", nullptr, true},
        {AppLocale::es, "es", "es", nullptr, false},  {AppLocale::fa, "fa", "fa", nullptr, true},
        {AppLocale::fr, "fr", "fr", nullptr, false},  {AppLocale::id, "id", "id", nullptr, false},
        {AppLocale::ptBr, "ptBr", "pt", "BR", false}, {AppLocale::ru, "ru", "ru", nullptr, false},
        {AppLocale::tr, "tr", "tr", nullptr, false},  {AppLocale::zhCn, "zhCn", "zh", "CN", false},
        {AppLocale::zhTw, "zhTw", "zh", "TW", false},
    };
    // Stops on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(AppLocale::values().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const AppLocale locale = AppLocale::values()[i];
        const auto& row = rows[i];
        EXPECT_EQ(locale, row.value);
        EXPECT_EQ(locale.index(), static_cast<int>(i));
        EXPECT_EQ(locale.name(), row.name);
        EXPECT_EQ(locale.languageCode(), row.language);
        EXPECT_EQ(locale.scriptCode(), std::nullopt);
        // A null pointer has to become "no value". Converted directly it would be an empty QString
        // inside the optional, which does not equal nullopt.
        EXPECT_EQ(locale.countryCode(),
                  row.country ? std::optional<QString>(row.country) : std::nullopt);
        EXPECT_EQ(locale.toString(), QStringLiteral("AppLocale.") + row.name);
        EXPECT_EQ(AppLocale::fromName(QString::fromLatin1(row.name)), locale);
        EXPECT_EQ(locale.isRightToLeft(), row.rtl);
    }
    // Names are matched exactly: the platform's spelling "pt_BR" is not the name "ptBr", and "EN"
    // is not "en".
    EXPECT_EQ(AppLocale::fromName(u"pt_BR"), std::nullopt);
    EXPECT_EQ(AppLocale::fromName(u"EN"), std::nullopt);
}

// The platform locales keep the order of AppLocale::values(), which is why positions 1, 3 and 6
// below can be read as ar, fa and pt_BR.
TEST(AppLocale, SupportedPlatformLocales) {
    const auto locales = AppLocaleUtils::supportedLocales();
    ASSERT_EQ(locales.size(), 11);
    EXPECT_EQ(locales.first().language(), QLocale::English);
    EXPECT_EQ(locales.last().name(), "zh_TW");
    QStringList names;
    for (const auto locale : AppLocale::values()) {
        // The platform name joins language and country with an underscore, so ptBr becomes
        // "pt_BR", while a locale without a country stays "fr".
        names << locale.platformLocaleName();
    }
    EXPECT_EQ(names, QStringList({"en", "ar", "es", "fa", "fr", "id", "pt_BR", "ru", "tr", "zh_CN",
                                  "zh_TW"}));
    EXPECT_EQ(locales[6].name(), "pt_BR");
    EXPECT_EQ(locales[1].textDirection(), Qt::RightToLeft);
    EXPECT_EQ(locales[3].textDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace velqor
