#include "core/theme/AppTheme.h"

#include "core/theme/SeedColorSchemes.h"

namespace velqor {

AppTheme AppTheme::of(AppThemeMode mode, AppLocale locale) {
    return AppTheme{.mode = mode,
                    .fontFamily = locale == AppLocale::fa ? persianFontFamily : QString()};
}

ThemeData AppTheme::lightTheme(const std::optional<ColorScheme>& accent) const {
    ThemeData theme;
    theme.colorScheme = accent.value_or(SeedColorSchemes::light());
    theme.pageBackground = theme.colorScheme.background;
    theme.fontFamily = fontFamily;
    return theme;
}

ThemeData AppTheme::darkTheme(const std::optional<ColorScheme>& accent) const {
    ThemeData theme;
    theme.colorScheme = accent.value_or(SeedColorSchemes::dark());
    theme.pageBackground =
        mode == AppThemeMode::black ? QColor::fromRgba(0xFF000000) : theme.colorScheme.background;
    theme.fontFamily = fontFamily;
    return theme;
}

bool AppTheme::showsDark(AppThemeMode mode, bool systemPrefersDark) {
    switch (mode) {
        case AppThemeMode::light:
            return false;
        case AppThemeMode::dark:
        case AppThemeMode::black:
            return true;
        case AppThemeMode::system:
            return systemPrefersDark;
    }
    return false;
}

}  // namespace velqor
