/*
 * Holds the chosen locale as state and stores it by name. `build` creates the preference entry and
 * reads it, and `changeLocale` later writes through that same entry.
 */
#include "core/preferences/LocalePreferences.h"

#include "core/preferences/PreferencesStoreProvider.h"

namespace velqor {

QString LocalePreferences::localeName() const {
    const auto& state = currentState();
    return state ? state->name() : QString();
}

AppLocale LocalePreferences::build() {
    const auto store = ref().watch(preferencesStoreProvider).requireValue();
    entry_.emplace(
        store, QStringLiteral("locale"), AppLocale(AppLocale::en),
        PreferencesEntry<AppLocale, QString>::Options{
            .mapFrom = [](const QString& name) -> tl::expected<AppLocale, QString> {
                if (auto locale = AppLocale::fromName(name)) {
                    return *locale;
                }
                // Quotes at most 64 characters, so a long stored value cannot flood the message.
                return tl::unexpected(QStringLiteral("no locale is named [%1]").arg(name.left(64)));
            },
            .mapTo = [](const AppLocale& locale) { return locale.name(); }});
    return entry_->read();
}

QCoro::Task<void> LocalePreferences::changeLocale(AppLocale locale) {
    // Before the first `build` there is no entry, and the change is dropped.
    if (!entry_) {
        co_return;
    }
    // The coroutine keeps its own copy, because a rebuild during the write would replace `entry_`.
    const auto entry = *entry_;
    // Set before the write, so the new locale applies without waiting for storage.
    setState(locale);
    co_await entry.write(locale);
}

}  // namespace velqor
