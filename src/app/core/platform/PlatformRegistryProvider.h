#pragma once

#include <memory>
#include <stdexcept>

#include "core/state/Provider.h"
#include "core/state/Ref.h"
#include "platform/plugins/PluginRegistry.h"

namespace velqor {

// The platform's service registry (owned by the host). Like the environment it
// has no value of its own: start-up overrides it with the host's registry
// (`platformRegistryProvider.overrideWithValue(&registry)`), tests with a
// registry that holds fakes. Reading it without that override fails with
// "override platformRegistryProvider".
inline const Provider<platform::PluginRegistry*> platformRegistryProvider{
    "platformRegistryProvider", [](Ref) -> platform::PluginRegistry* {
        throw std::logic_error("override platformRegistryProvider");
    }};

// The platform service published under the interface T, read through
// `holders` (a container or a Ref); null when there is no registry or it
// publishes none.
template <typename T, typename Holders>
std::shared_ptr<T> platformServiceOrNull(Holders& holders) {
    try {
        auto* registry = holders.read(platformRegistryProvider);
        return registry != nullptr ? registry->template service<T>() : nullptr;
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

// The platform service published under the interface T; fails, naming `T`'s
// use as `what`, when the registry has none.
template <typename T>
std::shared_ptr<T> requirePlatformService(const Ref& ref, const char* what) {
    auto* registry = ref.read(platformRegistryProvider);
    auto service = registry != nullptr ? registry->service<T>() : nullptr;
    if (!service) {
        throw std::logic_error(std::string("no platform service for ") + what);
    }
    return service;
}

}  // namespace velqor
