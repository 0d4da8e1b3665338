#include "platform/tray/QtTrayManager.h"

#include <QSystemTrayIcon>

namespace velqor::platform {

bool QtTrayManager::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayManager::destroy() {
    // No icon is shown yet: nothing to remove.
}

}  // namespace velqor::platform
