/*
 * Creates the Qt-backed window, display and tray services and publishes them in the registry under
 * their interface types.
 */
#include "host/WindowServices.h"

#include <memory>

#include "platform/display/QtDisplayGeometry.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/tray/QtTrayManager.h"
#include "platform/window/QtWindowManager.h"

namespace velqor::host {

void registerWindowServices(platform::PluginRegistry& registry, QWindow* window) {
    // One object goes out under two interfaces, so both share the same manager and its state.
    auto manager = std::make_shared<platform::QtWindowManager>(window);
    registry.publish<platform::WindowManager>(manager);
    registry.publish<platform::WindowLaunchHook>(manager);
    registry.publish<platform::DisplayGeometry>(std::make_shared<platform::QtDisplayGeometry>());
    registry.publish<platform::TrayManager>(std::make_shared<platform::QtTrayManager>());
}

}  // namespace velqor::host
