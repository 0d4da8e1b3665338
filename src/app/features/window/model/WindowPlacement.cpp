/*
 * Tells whether a window's rectangle fits on one of the given displays, so that a stored position
 * can be rejected once its display is gone.
 */
#include "features/window/model/WindowPlacement.h"

namespace velqor {

bool WindowPlacement::isOnSomeDisplay(const QPointF& position, const QSizeF& size,
                                      const QList<platform::Display>& displays) {
    const qreal left = position.x();
    const qreal top = position.y();
    const qreal right = left + size.width();
    const qreal bottom = top + size.height();
    for (const auto& display : displays) {
        if (!display.visiblePosition || !display.visibleSize) {
            continue;
        }
        const QPointF origin = *display.visiblePosition;
        const QSizeF extent = *display.visibleSize;
        // On a display at 0,0 with 1920 by 1080 visible, a window 868 wide fits with its left edge
        // from -10 to 1062, as 1062 + 868 = 1930.
        if (left >= origin.x() - kSlack && top >= origin.y() - kSlack &&
            right <= origin.x() + extent.width() + kSlack &&
            bottom <= origin.y() + extent.height() + kSlack) {
            return true;
        }
    }
    return false;
}

}  // namespace velqor
