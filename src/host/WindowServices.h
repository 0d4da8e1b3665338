#pragma once

class QWindow;

namespace velqor::platform {
class PluginRegistry;
}

namespace velqor::host {

// Publishes the main window's manager (also its launch hook), the display
// geometry and the tray.
void registerWindowServices(platform::PluginRegistry& registry, QWindow* window);

}  // namespace velqor::host
