/*
 * Records each plug-in's key, repeats included, and hands back a registrar that points at this
 * registry.
 */
#include "platform/plugins/PluginRegistry.h"

namespace velqor::platform {

std::unique_ptr<PluginRegistrar> PluginRegistry::registrarFor(const QString& key) {
    keys_.append(key);
    return std::make_unique<PluginRegistrar>(this, key);
}

}  // namespace velqor::platform
