#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>

#include "core/theme/AppTheme.h"
#include "core/theme/ColorContrast.h"
#include "core/theme/PersianFont.h"
#include "core/theme/SeedColorSchemes.h"
#include "core/theme/ThemeController.h"

namespace velqor {
namespace {

// The theme shown for every mode, with the desktop light and dark, and the
// font family per locale.
TEST(AppTheme, ValuesPerModeAndLocale) {
    const QColor black = QColor::fromRgba(0xFF000000);
    const QColor lightBackground = SeedColorSchemes::light().background;
    const QColor darkBackground = SeedColorSchemes::dark().background;
    struct Case {
        AppThemeMode mode;
        bool systemDark;
        bool dark;
        QColor background;
    };
    for (const auto& c : {
             Case{AppThemeMode::system, false, false, lightBackground},
             Case{AppThemeMode::system, true, true, darkBackground},
             Case{AppThemeMode::light, false, false, lightBackground},
             Case{AppThemeMode::light, true, false, lightBackground},
             Case{AppThemeMode::dark, false, true, darkBackground},
             Case{AppThemeMode::dark, true, true, darkBackground},
             Case{AppThemeMode::black, false, true, black},
             Case{AppThemeMode::black, true, true, black},
         }) {
        for (const AppLocale locale : AppLocale::values()) {
            SCOPED_TRACE(QStringLiteral("%1 system-dark=%2 %3")
                             .arg(enumName(c.mode))
                             .arg(c.systemDark)
                             .arg(locale.name())
                             .toStdString());
            ThemeController controller;
            controller.apply(AppTheme::of(c.mode, locale), c.systemDark);
            const ThemeData& shown = controller.current();
            EXPECT_EQ(controller.dark(), c.dark);
            EXPECT_EQ(shown.colorScheme,
                      c.dark ? SeedColorSchemes::dark() : SeedColorSchemes::light());
            EXPECT_EQ(shown.pageBackground, c.background);
            // Popups stand on the surface; in the dark theme it is raised
            // (lighter) so that they stand out from a dark or black page.
            if (c.dark) {
                EXPECT_GT(shown.popupSurface.lightness(), shown.colorScheme.surface.lightness());
                EXPECT_GT(shown.popupSurface.lightness(), shown.pageBackground.lightness());
                EXPECT_EQ(shown.popupSurface,
                          AppTheme::of(AppThemeMode::dark, locale).darkTheme().popupSurface);
            } else {
                EXPECT_EQ(shown.popupSurface, shown.colorScheme.surface);
            }
            EXPECT_EQ(shown.fontFamily,
                      locale == AppLocale::fa ? QStringLiteral("Shabnam") : QString());
            EXPECT_TRUE(shown.useMaterial3);
            EXPECT_EQ(shown.connectionButton.idleColor.rgba(), 0xFF4A4D8Bu);
            EXPECT_EQ(shown.connectionButton.connectedColor.rgba(), 0xFF44A334u);
        }
    }
}

TEST(AppTheme, BlackTouchesOnlyTheDarkPageBackground) {
    const auto black = AppTheme::of(AppThemeMode::black, AppLocale::en);
    const auto dark = AppTheme::of(AppThemeMode::dark, AppLocale::en);
    EXPECT_EQ(black.lightTheme(), dark.lightTheme());
    EXPECT_EQ(black.darkTheme().colorScheme, dark.darkTheme().colorScheme);
    EXPECT_NE(black.darkTheme().pageBackground, dark.darkTheme().pageBackground);
    // A platform accent scheme replaces the seed's.
    ColorScheme accent = SeedColorSchemes::dark();
    accent.primary = Qt::red;
    EXPECT_EQ(dark.darkTheme(accent).colorScheme.primary, QColor(Qt::red));
    EXPECT_EQ(black.darkTheme(accent).pageBackground.rgba(), 0xFF000000u);
    EXPECT_EQ(AppTheme::transitionMs, 200);
}

// Disabled text and icons and a switch that is off stay readable in every
// mode, on the page and on popups (the drawer, dialogs): 3:1 at least. The
// disabled colour still reads fainter than the enabled one.
TEST(AppTheme, DisabledContentAndOffSwitchesAreReadableInEveryMode) {
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark, AppThemeMode::black}) {
        SCOPED_TRACE(enumName(mode).toStdString());
        ThemeController controller;
        controller.apply(AppTheme::of(mode, AppLocale::en), false);
        const ThemeData& shown = controller.current();
        for (const QColor& behind : {shown.pageBackground, shown.popupSurface}) {
            SCOPED_TRACE(behind.name().toStdString());
            EXPECT_GE(ColorContrast::ratio(shown.disabledContent, behind), 3.0);
            EXPECT_LT(ColorContrast::ratio(shown.disabledContent, behind),
                      ColorContrast::ratio(shown.colorScheme.onBackground, behind));
            EXPECT_GE(ColorContrast::ratio(shown.switchOffOutline, behind), 3.0);
        }
        EXPECT_GE(ColorContrast::ratio(shown.switchOffHandle, shown.switchOffTrack), 3.0);
        EXPECT_EQ(controller.disabledContent(), shown.disabledContent);
    }
}

TEST(ColorContrast, RatiosBlendsAndTheFaintestReadableBlend) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    EXPECT_NEAR(ColorContrast::ratio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(ColorContrast::ratio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(ColorContrast::ratio(white, white), 1.0, 1e-9);
    EXPECT_NEAR(ColorContrast::ratio(QColor(0x76, 0x76, 0x76), white), 4.54, 0.01);
    EXPECT_EQ(ColorContrast::over(white, 0.5, black), QColor(128, 128, 128));
    EXPECT_EQ(ColorContrast::over(white, 2.0, black), white);
    // White over black: 30 % (#4c4c4c) gives 2.4:1; 3:1 takes 36 %.
    const QColor faint = ColorContrast::faintestReadable(white, black, {black}, 0.30, 3.0);
    EXPECT_EQ(faint, ColorContrast::over(white, 0.36, black));
    EXPECT_LT(ColorContrast::ratio(ColorContrast::over(white, 0.35, black), black), 3.0);
    // No grey keeps 5:1 to both black and white: the foreground itself.
    EXPECT_EQ(ColorContrast::faintestReadable(white, black, {black, white}, 0.3, 5.0), white);
}

TEST(ThemeController, TellsOnlyWhenTheShownThemeChanges) {
    ThemeController controller;
    QSignalSpy changed(&controller, &ThemeController::changed);
    controller.apply(AppTheme::of(AppThemeMode::system, AppLocale::en), false);
    EXPECT_EQ(changed.count(), 0);  // starts light, English
    controller.apply(AppTheme::of(AppThemeMode::light, AppLocale::en), true);
    EXPECT_EQ(changed.count(), 0);  // still the same light theme
    controller.apply(AppTheme::of(AppThemeMode::system, AppLocale::en), true);
    EXPECT_EQ(changed.count(), 1);
    controller.apply(AppTheme::of(AppThemeMode::black, AppLocale::en), true);
    EXPECT_EQ(changed.count(), 2);
    controller.apply(AppTheme::of(AppThemeMode::black, AppLocale::fa), true);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(controller.fontFamily(), QStringLiteral("Shabnam"));
}

// "Shabnam" is not on the system: it resolves to the bundled Vazirmatn,
// which draws Persian.
TEST(PersianFont, ShabnamResolvesToTheBundledFont) {
    ASSERT_TRUE(PersianFont::install());
    EXPECT_TRUE(PersianFont::install());
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Vazirmatn")));
    EXPECT_TRUE(
        QFontDatabase::writingSystems(QStringLiteral("Vazirmatn")).contains(QFontDatabase::Arabic));
    const QFontInfo info(QFont(QStringLiteral("Shabnam")));
    EXPECT_EQ(info.family(), QStringLiteral("Vazirmatn"));
}

}  // namespace
}  // namespace velqor
