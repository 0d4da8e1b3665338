#pragma once

#include "core/state/Provider.h"
#include "features/window/data/WindowQuitActions.h"

namespace velqor {

// The quit sequence's actions. Nothing to stop until the connection and the
// tunnel helper provide theirs (they replace this build).
inline const Provider<WindowQuitActions> windowQuitActionsProvider{
    "windowQuitActionsProvider", [](Ref) { return WindowQuitActions{}; }};

}  // namespace velqor
