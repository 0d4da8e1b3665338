#pragma once

#include <memory>
#include <stdexcept>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Provider.h"
#include "platform/appearance/PaletteSystemAppearance.h"
#include "platform/appearance/SystemAppearance.h"

namespace velqor {

// Whether the desktop asks for a dark look: the one the platform registry
// publishes, else the application palette's answer. Kept for the process.
inline const Provider<std::shared_ptr<platform::SystemAppearance>> systemAppearanceProvider{
    "systemAppearanceProvider", [](Ref ref) -> std::shared_ptr<platform::SystemAppearance> {
        try {
            if (auto* registry = ref.read(platformRegistryProvider); registry != nullptr) {
                if (auto published = registry->service<platform::SystemAppearance>()) {
                    return published;
                }
            }
        } catch (const std::logic_error&) {
            // No registry: the palette decides.
        }
        return std::make_shared<platform::PaletteSystemAppearance>();
    }};

}  // namespace velqor
