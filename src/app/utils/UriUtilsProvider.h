#pragma once

#include <memory>
#include <stdexcept>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Provider.h"
#include "platform/launcher/UrlLauncher.h"
#include "platform/share/ShareService.h"
#include "utils/UriUtils.h"

namespace velqor {

// UriUtils over the platform's address launcher and share service (those the
// registry publishes; without a registry or a service, every launch is
// logged and answered with false).
inline const Provider<std::shared_ptr<UriUtils>> uriUtilsProvider{
    "uriUtilsProvider", [](Ref ref) {
        std::shared_ptr<platform::UrlLauncher> launcher;
        std::shared_ptr<platform::ShareService> share;
        try {
            if (auto* registry = ref.read(platformRegistryProvider); registry != nullptr) {
                launcher = registry->service<platform::UrlLauncher>();
                share = registry->service<platform::ShareService>();
            }
        } catch (const std::logic_error&) {
            // No registry: nothing to open with.
        }
        return std::make_shared<UriUtils>(std::move(launcher), std::move(share));
    }};

}  // namespace velqor
