#pragma once

#include <QColor>
#include <QString>

#include "core/theme/ColorScheme.h"
#include "core/theme/ConnectionButtonTheme.h"

namespace velqor {

// One complete theme (light or dark): its colour scheme, the page background,
// the font family (empty: the platform's default) and the connection button's
// colours. Material 3 components are always on.
struct ThemeData {
    ColorScheme colorScheme;
    QColor pageBackground;
    QString fontFamily;
    bool useMaterial3 = true;
    ConnectionButtonTheme connectionButton;

    bool isDark() const { return colorScheme.dark; }

    friend bool operator==(const ThemeData&, const ThemeData&) = default;
};

}  // namespace velqor
