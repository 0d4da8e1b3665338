/*
 * Looks up a locale's name, language and country in one row of a constant table, found by the enum
 * value. Language and country form the platform name, which also names the string-table file.
 * Building a string tree first loads that table through a store and then wraps it, while English
 * gets a tree made without a table.
 */
#include "core/localization/AppLocale.h"

#include "core/localization/LocaleTableStore.h"
#include "core/localization/TranslationLoadFailure.h"
#include "core/localization/Translations.h"

namespace velqor {

namespace {

struct LocaleInfo {
    const char16_t* name;
    const char16_t* language;
    const char16_t* country;  // empty: none
};

// Rows must stand in the order of AppLocale::Value, because info() indexes by it: ptBr is 6 and so
// reads the seventh row.
constexpr std::array<LocaleInfo, AppLocale::count> kInfo = {{
    {u"en", u"en", u""},
    {u"ar", u"ar", u""},
    {u"es", u"es", u""},
    {u"fa", u"fa", u""},
    {u"fr", u"fr", u""},
    {u"id", u"id", u""},
    {u"ptBr", u"pt", u"BR"},
    {u"ru", u"ru", u""},
    {u"tr", u"tr", u""},
    {u"zhCn", u"zh", u"CN"},
    {u"zhTw", u"zh", u"TW"},
}};

const LocaleInfo& info(AppLocale locale) {
    return kInfo[static_cast<size_t>(locale.index())];
}

}  // namespace

const std::array<AppLocale, AppLocale::count>& AppLocale::values() {
    static constexpr std::array<AppLocale, count> all = {en,   ar, es, fa,   fr,  id,
                                                         ptBr, ru, tr, zhCn, zhTw};
    return all;
}

// The match is exact and case-sensitive: "ptBr" is found, "pt_BR" gives nullopt.
std::optional<AppLocale> AppLocale::fromName(QStringView name) {
    for (const auto locale : values()) {
        if (name == QStringView(info(locale).name)) {
            return locale;
        }
    }
    return std::nullopt;
}

QString AppLocale::name() const {
    return QString::fromUtf16(info(*this).name);
}

QString AppLocale::languageCode() const {
    return QString::fromUtf16(info(*this).language);
}

// No row has a script; the codes of zhCn and zhTw differ by country alone.
std::optional<QString> AppLocale::scriptCode() const {
    return std::nullopt;
}

std::optional<QString> AppLocale::countryCode() const {
    const QStringView country(info(*this).country);
    if (country.isEmpty()) {
        return std::nullopt;
    }
    return country.toString();
}

QString AppLocale::toString() const {
    return QStringLiteral("AppLocale.") + name();
}

QString AppLocale::platformLocaleName() const {
    const auto country = countryCode();
    return country ? languageCode() + QLatin1Char('_') + *country : languageCode();
}

QLocale AppLocale::platformLocale() const {
    return QLocale(platformLocaleName());
}

bool AppLocale::isRightToLeft() const {
    return value_ == ar || value_ == fa;
}

QString AppLocale::tableName() const {
    return platformLocaleName();
}

QCoro::Task<tl::expected<std::shared_ptr<const Translations>, TranslationLoadFailure>>
AppLocale::build() const {
    return build(LocaleTableStore::shared());
}

QCoro::Task<tl::expected<std::shared_ptr<const Translations>, TranslationLoadFailure>>
AppLocale::build(LocaleTableStore& store) const {
    // A member coroutine keeps only the this pointer, so the copy holds the locale in its own
    // frame.
    const AppLocale locale = *this;
    auto table = store.load(locale);
    if (!table) {
        co_return tl::unexpected(table.error());
    }
    // For English the load above only makes sure that the built-in table was read and checked.
    if (locale == en) {
        co_return std::make_shared<const Translations>();
    }
    co_return std::make_shared<const Translations>(locale, *table);
}

}  // namespace velqor
