/*
 * Keeps the theme mode in the notifier's state and its stored text in an entry that each build
 * makes afresh. Changes go to the state first and to the entry second, so they need a build to
 * have run.
 */
#include "core/preferences/ThemePreferences.h"

#include "core/preferences/PreferencesStoreProvider.h"

namespace velqor {

QString ThemePreferences::modeName() const {
    const auto& state = currentState();
    return state ? enumName(*state) : QString();
}

AppThemeMode ThemePreferences::build() {
    const auto store = ref().watch(preferencesStoreProvider).requireValue();
    entry_.emplace(store, QStringLiteral("theme_mode"), AppThemeMode::system,
                   PreferencesEntry<AppThemeMode, QString>::Options{
                       .mapFrom = &PreferenceConverters::enumFromText<AppThemeMode>,
                       .mapTo = &PreferenceConverters::enumToText<AppThemeMode>});
    return entry_->read();
}

QCoro::Task<void> ThemePreferences::changeThemeMode(AppThemeMode mode) {
    if (!entry_) {
        co_return;
    }
    // A copy, because a rebuild during the awaited write replaces `entry_`.
    const auto entry = *entry_;
    setState(mode);
    co_await entry.write(mode);
}

}  // namespace velqor
