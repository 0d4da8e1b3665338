#pragma once

#include <QColor>
#include <QString>

#include "core/theme/ColorScheme.h"
#include "core/theme/ConnectionButtonTheme.h"

namespace velqor {

// One complete theme (light or dark): its colour scheme, the page background,
// the surface of dialogs, menus, sheets and the drawer (raised above the page
// in the dark theme, so that a dialog stands out even on a black page), the
// font family (empty: the platform's default) and the connection button's
// colours. Material 3 components are always on.
struct ThemeData {
    ColorScheme colorScheme;
    QColor pageBackground;
    QColor popupSurface;
    QString fontFamily;
    bool useMaterial3 = true;
    ConnectionButtonTheme connectionButton;

    bool isDark() const { return colorScheme.dark; }

    friend bool operator==(const ThemeData&, const ThemeData&) = default;
};

}  // namespace velqor
