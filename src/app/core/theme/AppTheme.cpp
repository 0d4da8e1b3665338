#include "core/theme/AppTheme.h"

#include "core/theme/ColorContrast.h"
#include "core/theme/SeedColorSchemes.h"

namespace velqor {

namespace {

// A dark surface raised by its elevation: the surface tint laid over it at
// 11 % (the third elevation level of the Material scheme).
QColor raisedDarkSurface(const ColorScheme& scheme) {
    constexpr double kTint = 0.11;
    const QColor base = scheme.surface;
    const QColor tint = scheme.surfaceTint.isValid() ? scheme.surfaceTint : scheme.primary;
    auto mix = [&](int a, int b) { return qRound(a * (1 - kTint) + b * kTint); };
    return QColor::fromRgb(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                           mix(base.blue(), tint.blue()));
}

// The colours made from the scheme and the two backgrounds: disabled
// content is the foreground faded as far as Material fades it (to 38 %) or
// less, so that it keeps 3:1 on the page and on popups; a switch that is off
// shows its handle on a track in the surface variant, outlined.
void deriveReadableColours(ThemeData& theme) {
    constexpr double kDisabledAlpha = 0.38;
    constexpr double kReadable = 3.0;
    const ColorScheme& scheme = theme.colorScheme;
    theme.disabledContent = ColorContrast::faintestReadable(
        scheme.onBackground, theme.pageBackground, {theme.pageBackground, theme.popupSurface},
        kDisabledAlpha, kReadable);
    theme.switchOffTrack = scheme.surfaceVariant;
    theme.switchOffOutline = scheme.outline;
    theme.switchOffHandle = scheme.dark ? scheme.onSurfaceVariant : scheme.outline;
}

}  // namespace

AppTheme AppTheme::of(AppThemeMode mode, AppLocale locale) {
    return AppTheme{.mode = mode,
                    .fontFamily = locale == AppLocale::fa ? persianFontFamily : QString()};
}

ThemeData AppTheme::lightTheme(const std::optional<ColorScheme>& accent) const {
    ThemeData theme;
    theme.colorScheme = accent.value_or(SeedColorSchemes::light());
    theme.pageBackground = theme.colorScheme.background;
    theme.popupSurface = theme.colorScheme.surface;
    theme.fontFamily = fontFamily;
    deriveReadableColours(theme);
    return theme;
}

ThemeData AppTheme::darkTheme(const std::optional<ColorScheme>& accent) const {
    ThemeData theme;
    theme.colorScheme = accent.value_or(SeedColorSchemes::dark());
    theme.pageBackground =
        mode == AppThemeMode::black ? QColor::fromRgba(0xFF000000) : theme.colorScheme.background;
    theme.popupSurface = raisedDarkSurface(theme.colorScheme);
    theme.fontFamily = fontFamily;
    deriveReadableColours(theme);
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
