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
        auto launcher = platformServiceOrNull<platform::ElevatedLauncher>(ref);
        if (!launcher) {
            launcher = platform::ElevatedLauncherFactory::create();
        }
        return std::make_shared<MacosTunHelperService>(std::move(launcher));
    }};

}  // namespace velqor
