#pragma once

#include <QString>

#include "core/router/Breakpoints.h"

namespace velqor {

// One measurement of the window's width (logical pixels) and its class:
// mobile below 600, tablet below 840, desktop from 840 on and for a width
// that is not a number.
struct Breakpoint {
    static constexpr double tabletFrom = 600.0;
    static constexpr double desktopFrom = 840.0;

    Breakpoints activeBreakpoint = Breakpoints::desktop;
    double width = 0.0;

    static Breakpoints classify(double width);
    static Breakpoint of(double width) { return Breakpoint{classify(width), width}; }

    bool isMobile() const { return activeBreakpoint == Breakpoints::mobile; }

    // "Breakpoint{name: <class>, width: <width>}"
    QString toString() const;

    friend bool operator==(const Breakpoint&, const Breakpoint&) = default;
};

}  // namespace velqor
