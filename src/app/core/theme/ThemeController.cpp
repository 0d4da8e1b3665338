/*
 * Holds the theme in use, starting with the light one, and signals only when a newly built theme
 * differs.
 */
#include "core/theme/ThemeController.h"

namespace velqor {

ThemeController::ThemeController(QObject* parent)
    : QObject(parent), current_(appTheme_.lightTheme()) {}

void ThemeController::apply(const AppTheme& theme, bool systemPrefersDark) {
    appTheme_ = theme;
    ThemeData next =
        AppTheme::showsDark(theme.mode, systemPrefersDark) ? theme.darkTheme() : theme.lightTheme();
    // `appTheme_` is already updated here, even if the colours stay the same.
    if (next == current_) {
        return;
    }
    current_ = std::move(next);
    emit changed();
}

}  // namespace velqor
