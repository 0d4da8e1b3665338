#pragma once

#include "core/state/NotifierProvider.h"
#include "tavrincore/CoreRestartSignal.h"

namespace velqor {

// Disposed when nothing watches it; a later read starts again at 0.
inline const NotifierProvider<CoreRestartSignal> coreRestartSignalProvider{
    "coreRestartSignalProvider", {.autoDispose = true}};

}  // namespace velqor
