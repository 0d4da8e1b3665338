#pragma once

#include <QString>
#include <optional>

#include "core/localization/AppLocale.h"
#include "core/theme/AppThemeMode.h"
#include "core/theme/ColorScheme.h"
#include "core/theme/ThemeData.h"

namespace velqor {

// The application's theme for one theme mode and font family.
struct AppTheme {
    // The family the Persian interface asks for; the bundled Vazirmatn stands
    // in for it (see PersianFont).
    static inline const QString persianFontFamily = QStringLiteral("Shabnam");
    // Theme changes animate over this time.
    static constexpr int transitionMs = 200;

    AppThemeMode mode = AppThemeMode::system;
    // "Shabnam" for Persian, otherwise empty (the platform's default font).
    QString fontFamily;

    static AppTheme of(AppThemeMode mode, AppLocale locale);

    // The light theme: the given platform-accent scheme, or the seed colour's
    // light scheme when there is none.
    ThemeData lightTheme(const std::optional<ColorScheme>& accent = std::nullopt) const;
    // The dark theme: the given platform-accent scheme or the seed colour's
    // dark scheme; in the black mode the page background is pure black.
    ThemeData darkTheme(const std::optional<ColorScheme>& accent = std::nullopt) const;

    // Whether the dark theme is the one shown: `dark` and `black` always,
    // `system` when the system prefers dark, `light` never.
    static bool showsDark(AppThemeMode mode, bool systemPrefersDark);

    friend bool operator==(const AppTheme&, const AppTheme&) = default;
};

}  // namespace velqor
