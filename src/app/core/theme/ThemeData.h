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
//
// Disabled text and icons and the parts of a switch that is off stay
// readable on the page and on popups: at least 3:1 against what lies behind
// them (see AppTheme).
struct ThemeData {
    ColorScheme colorScheme;
    QColor pageBackground;
    QColor popupSurface;
    // Text and icons of a disabled row or button.
    QColor disabledContent;
    // A switch that is off: its handle, its track and the track's outline.
    QColor switchOffHandle;
    QColor switchOffTrack;
    QColor switchOffOutline;
    QString fontFamily;
    bool useMaterial3 = true;
    ConnectionButtonTheme connectionButton;

    bool isDark() const { return colorScheme.dark; }

    friend bool operator==(const ThemeData&, const ThemeData&) = default;
};

}  // namespace velqor
