#pragma once

#include <optional>

#include "core/router/ActiveBreakpointNotifier.h"
#include "core/state/NotifierProvider.h"
#include "core/state/Provider.h"
#include "core/state/Ref.h"

namespace velqor {

// The window's width class (none before the root view's first measurement);
// kept alive.
inline const NotifierProvider<ActiveBreakpointNotifier> activeBreakpointNotifierProvider{
    "activeBreakpointNotifierProvider"};

// None while the width class is unknown, true for mobile, false for tablet
// and desktop: it changes only when the window crosses the mobile width.
inline const Provider<std::optional<bool>> isMobileBreakpointProvider{
    "isMobileBreakpointProvider",
    [](Ref ref) -> std::optional<bool> {
        const auto breakpoint = ref.watch(activeBreakpointNotifierProvider);
        if (!breakpoint) {
            return std::nullopt;
        }
        return *breakpoint == Breakpoints::mobile;
    },
    {.autoDispose = true}};

}  // namespace velqor
