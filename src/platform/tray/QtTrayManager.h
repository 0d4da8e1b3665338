#pragma once

#include "platform/tray/TrayManager.h"

namespace velqor::platform {

// The tray through QSystemTrayIcon.
class QtTrayManager : public TrayManager {
  public:
    bool isAvailable() const override;
    void destroy() override;
};

}  // namespace velqor::platform
