#pragma once

class QWindow;

namespace velqor::platform {

// The window manager's hook, run after every ordering of the main window
// (shown, hidden, raised or lowered).
class WindowLaunchHook {
  public:
    virtual ~WindowLaunchHook() = default;
    virtual void onWindowOrdered(QWindow* window) = 0;
};

}  // namespace velqor::platform
