#pragma once

namespace velqor::platform {

// Receives the main window's events from the window manager. Every callback
// runs on the UI thread.
class WindowListener {
  public:
    virtual ~WindowListener() = default;

    // A close request while close is prevented (the window stays open).
    virtual void onWindowClose() {}
    virtual void onWindowFocus() {}
    virtual void onWindowMoved() {}
    virtual void onWindowResized() {}
    virtual void onWindowMaximize() {}
    virtual void onWindowUnmaximize() {}
};

}  // namespace velqor::platform
