/*
 * Sorts a window width into its class and formats a measurement as text.
 */
#include "core/router/Breakpoint.h"

#include <cmath>

namespace velqor {

Breakpoints Breakpoint::classify(double width) {
    if (width < tabletFrom) {
        return Breakpoints::mobile;
    }
    // Comparisons with NaN are false, so without this test it would fall through to tablet.
    if (std::isnan(width) || width >= desktopFrom) {
        return Breakpoints::desktop;
    }
    return Breakpoints::tablet;
}

QString Breakpoint::toString() const {
    return QStringLiteral("Breakpoint{name: %1, width: %2}")
        .arg(enumName(activeBreakpoint))
        .arg(width);
}

}  // namespace velqor
