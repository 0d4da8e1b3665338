#pragma once

#include "core/router/RouterInputs.h"
#include "core/router/RoutingConfig.h"
#include "core/state/Provider.h"

namespace velqor {

// The current routing configuration: the loading one while the width class
// is unknown, else the full table for a narrow or wide window. The profile
// holder is watched only on a wide window. Kept alive.
inline const Provider<RoutingConfig> routingConfigNotifierProvider{
    "routingConfigNotifierProvider", [](Ref ref) {
        const auto isMobile = ref.watch(routerIsMobileProvider);
        if (!isMobile) {
            return RoutingConfig::loadingConfig();
        }
        const bool hasAnyProfile = !*isMobile && ref.watch(routerHasAnyProfileProvider);
        return RoutingConfig::build(*isMobile, hasAnyProfile);
    }};

}  // namespace velqor
