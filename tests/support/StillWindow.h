#pragma once

#include <QQuickWindow>
#include <QStringList>

namespace velqor::testing {

// What still moves in `window`: each page stack in a transition, each
// running transition (a popup or drawer opening or closing, a page pushed,
// list items moving) and each running animation that comes to an end (an
// endless one, a spinner, never does). Empty once the window is still.
// Behaviours are not seen: wait for the property they animate.
QStringList movingIn(QQuickWindow& window);

// Runs the event loop until what was posted to it so far has been handled
// and nothing in `window` moves, then handles what the end of the motion
// posted; at most `limitMs`. True when the window came to rest.
bool settleWindow(QQuickWindow& window, int limitMs = 15000);

}  // namespace velqor::testing
