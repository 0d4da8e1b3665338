#pragma once

#include <QSizeF>

namespace velqor::platform {

// How the window is prepared before it is first shown.
struct WindowOptions {
    // The window's size in logical pixels.
    QSizeF size;
    // Centre the window on the primary display's visible area.
    bool center = false;
    // The smallest size the user can resize the window to.
    QSizeF minimumSize;
};

}  // namespace velqor::platform
