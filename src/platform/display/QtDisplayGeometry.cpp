/*
 * Turns Qt's list of screens into `Display` values, keeping its order.
 */
#include "platform/display/QtDisplayGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace velqor::platform {

QList<Display> QtDisplayGeometry::getAllDisplays() const {
    QList<Display> displays;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect visible = screen->availableGeometry();
        Display display{.id = screen->name(), .visiblePosition = {}, .visibleSize = {}};
        // An invalid rectangle, one with no width or no height, leaves both optionals unset, so
        // position and size are present or absent together.
        if (visible.isValid()) {
            display.visiblePosition = QPointF(visible.topLeft());
            display.visibleSize = QSizeF(visible.size());
        }
        displays.append(display);
    }
    return displays;
}

}  // namespace velqor::platform
