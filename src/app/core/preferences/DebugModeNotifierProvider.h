#pragma once

#include "core/preferences/DebugModeNotifier.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// Whether debug mode is on (state bool); kept alive.
inline const NotifierProvider<DebugModeNotifier> debugModeNotifierProvider{
    "debugModeNotifierProvider"};

}  // namespace velqor
