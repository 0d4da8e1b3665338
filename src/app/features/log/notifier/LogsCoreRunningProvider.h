#pragma once

#include <optional>

#include "core/state/Provider.h"

namespace velqor {

// Whether a core runs for the logs page to show: true from connecting to
// disconnecting, false while disconnected, none while that is not known yet
// (before the connection's first status). Start-up binds it to the
// connection (FeatureBindings, logsCoreRunningOf); unbound it is not known.
inline const Provider<std::optional<bool>> logsCoreRunningProvider{
    "logsCoreRunningProvider", [](Ref) -> std::optional<bool> { return std::nullopt; }};

}  // namespace velqor
