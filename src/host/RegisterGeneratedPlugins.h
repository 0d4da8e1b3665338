#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace velqor::platform {
class PluginRegistry;
class PluginRegistrar;
}  // namespace velqor::platform

namespace velqor::host {

struct PluginEntry {
    QString key;
    // Empty for a plug-in that Linux has no counterpart for, or whose
    // registrar is only requested (the SQLite library).
    std::function<void(platform::PluginRegistrar&)> registerWith;
};

// The native plug-ins in registration order.
std::vector<PluginEntry> generatedPlugins();

// Registers each plug-in in order; every registrar is released once its
// plug-in has registered.
void RegisterGeneratedPlugins(platform::PluginRegistry& registry);

}  // namespace velqor::host
