#pragma once

#include <memory>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Provider.h"
#include "features/account/data/AppleAuth.h"
#include "features/account/data/WorkerApiProvider.h"

namespace velqor {

// Apple browser sign-in through the account service of workerApiProvider,
// with the platform's browser opener and the container's timers; kept for
// the whole process.
inline const Provider<std::shared_ptr<AppleAuth>> appleAuthProvider{
    "appleAuthProvider", [](Ref ref) {
        return std::make_shared<AppleAuth>(
            ref.read(workerApiProvider)->baseAddress(),
            requirePlatformService<platform::UrlLauncher>(ref, "Apple sign-in"),
            ref.container().scheduler());
    }};

}  // namespace velqor
