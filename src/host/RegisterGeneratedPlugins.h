#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace velqor::platform {
class DeepLinkService;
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

// The native plug-ins in registration order. `links` is the deep-link service
// of the single-instance hand-off, which the host sets up before anything
// else (none: the `app_links` plug-in publishes nothing).
std::vector<PluginEntry> generatedPlugins(
    std::shared_ptr<platform::DeepLinkService> links = nullptr);

// Registers each plug-in in order; every registrar is released once its
// plug-in has registered.
void RegisterGeneratedPlugins(platform::PluginRegistry& registry,
                              std::shared_ptr<platform::DeepLinkService> links = nullptr);

}  // namespace velqor::host
