#pragma once

#include "platform/tray/TrayMenuItem.h"

namespace velqor::platform {

// Receives the tray icon's clicks and menu choices. Every callback runs on the
// UI thread.
class TrayListener {
  public:
    virtual ~TrayListener() = default;

    // The icon's primary action (a left click).
    virtual void onTrayIconMouseDown() {}
    // A right click on the icon.
    virtual void onTrayIconRightMouseDown() {}
    // An enabled menu item was chosen.
    virtual void onTrayMenuItemClick(const TrayMenuItem& item) { (void)item; }
};

}  // namespace velqor::platform
