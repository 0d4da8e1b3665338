#pragma once

namespace velqor::platform {

// The system tray (the notification area of the desktop panel).
class TrayManager {
  public:
    virtual ~TrayManager() = default;
    // Whether the desktop shows tray icons at all (plain GNOME, offscreen and
    // Xvfb sessions do not).
    virtual bool isAvailable() const = 0;
    // Removes the application's tray icon, if one is shown.
    virtual void destroy() = 0;
};

}  // namespace velqor::platform
