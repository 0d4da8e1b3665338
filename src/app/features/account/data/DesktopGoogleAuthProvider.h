#pragma once

#include <memory>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Provider.h"
#include "features/account/data/DesktopGoogleAuth.h"

namespace velqor {

// Google browser sign-in with the build's client, the platform's browser
// opener and the container's timers; kept for the whole process. Secret: it
// carries the client secret.
inline const Provider<std::shared_ptr<DesktopGoogleAuth>> desktopGoogleAuthProvider{
    "desktopGoogleAuthProvider",
    [](Ref ref) {
        return std::make_shared<DesktopGoogleAuth>(
            DesktopGoogleAuth::Settings::fromBuild(),
            requirePlatformService<platform::UrlLauncher>(ref, "Google sign-in"),
            ref.container().scheduler());
    },
    {.secret = true}};

}  // namespace velqor
