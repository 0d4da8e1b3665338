#pragma once

#include <memory>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Provider.h"
#include "features/account/data/MicrosoftAuth.h"

namespace velqor {

// Microsoft browser sign-in with the build's client, the platform's browser
// opener and the container's timers; kept for the whole process.
inline const Provider<std::shared_ptr<MicrosoftAuth>> microsoftAuthProvider{
    "microsoftAuthProvider", [](Ref ref) {
        return std::make_shared<MicrosoftAuth>(
            MicrosoftAuth::Settings::fromBuild(),
            requirePlatformService<platform::UrlLauncher>(ref, "Microsoft sign-in"),
            ref.container().scheduler());
    }};

}  // namespace velqor
