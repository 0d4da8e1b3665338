#include "core/preferences/ThemePreferences.h"

namespace velqor {

ThemePreferences::ThemePreferences(std::shared_ptr<PreferencesStore> store, QObject* parent)
    : QObject(parent),
      entry_(std::move(store), QStringLiteral("theme_mode"), AppThemeMode::system,
             {.mapFrom = &PreferenceConverters::enumFromText<AppThemeMode>,
              .mapTo = &PreferenceConverters::enumToText<AppThemeMode>}),
      state_(entry_.read()) {}

QCoro::Task<void> ThemePreferences::changeThemeMode(AppThemeMode mode) {
    if (state_ != mode) {
        state_ = mode;
        emit changed();
    }
    const auto entry = entry_;
    co_await entry.write(mode);
}

}  // namespace velqor
