#pragma once

#include <memory>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Provider.h"
#include "features/connection/data/MacosTunHelperService.h"
#include "platform/elevation/ElevatedLauncherFactory.h"

namespace velqor {

// The tunnel helper control, over the platform's elevated launcher (the one
// the registry publishes, else the one the environment selects); kept alive.
inline const Provider<std::shared_ptr<MacosTunHelperService>> macosTunHelperServiceProvider{
    "macosTunHelperServiceProvider", [](Ref ref) {
        std::shared_ptr<platform::ElevatedLauncher> launcher;
        try {
            if (auto* registry = ref.read(platformRegistryProvider); registry != nullptr) {
                launcher = registry->service<platform::ElevatedLauncher>();
            }
        } catch (const std::logic_error&) {
            // No registry: the launcher the environment selects.
        }
        if (!launcher) {
            launcher = platform::ElevatedLauncherFactory::create();
        }
        return std::make_shared<MacosTunHelperService>(std::move(launcher));
    }};

}  // namespace velqor
