#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include "platform/display/Display.h"

namespace velqor {

// Where the main window may be placed.
class WindowPlacement {
  public:
    // The smallest window, in logical pixels.
    static QSizeF minimumSize() { return {368, 568}; }
    // The window's size when none is stored.
    static QSizeF defaultSize() { return {868, 668}; }
    // How far a saved window may reach past a display's visible area.
    static constexpr qreal kSlack = 10;

    // Whether a window at `position` with `size` lies wholly inside the visible
    // area of one display, give or take the slack on every side. Displays
    // without a visible position or size are skipped.
    static bool isOnSomeDisplay(const QPointF& position, const QSizeF& size,
                                const QList<platform::Display>& displays);
};

}  // namespace velqor
