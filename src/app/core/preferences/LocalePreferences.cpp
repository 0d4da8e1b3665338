#include "core/preferences/LocalePreferences.h"

namespace velqor {

const QStringList& LocalePreferences::localeNames() {
    static const QStringList names{
        QStringLiteral("en"), QStringLiteral("ar"),   QStringLiteral("es"),   QStringLiteral("fa"),
        QStringLiteral("fr"), QStringLiteral("id"),   QStringLiteral("ptBr"), QStringLiteral("ru"),
        QStringLiteral("tr"), QStringLiteral("zhCn"), QStringLiteral("zhTw"),
    };
    return names;
}

std::optional<LocalePreferences::Locale> LocalePreferences::localeFromName(const QString& name) {
    if (localeNames().contains(name)) {
        return name;
    }
    return std::nullopt;
}

LocalePreferences::LocalePreferences(std::shared_ptr<PreferencesStore> store, QObject* parent)
    : QObject(parent),
      entry_(
          std::move(store), QStringLiteral("locale"), defaultLocale(),
          {.mapFrom = [](const QString& name) -> tl::expected<Locale, QString> {
               if (auto locale = localeFromName(name)) {
                   return *locale;
               }
               return tl::unexpected(QStringLiteral("no locale is named [%1]").arg(name.left(64)));
           },
           .mapTo = [](const Locale& locale) { return localeName(locale); }}),
      state_(entry_.read()) {}

QCoro::Task<void> LocalePreferences::changeLocale(Locale locale) {
    if (state_ != locale) {
        state_ = locale;
        emit changed();
    }
    const auto entry = entry_;
    co_await entry.write(std::move(locale));
}

}  // namespace velqor
