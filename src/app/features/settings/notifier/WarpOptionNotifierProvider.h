#pragma once

#include "core/state/NotifierProvider.h"
#include "features/settings/notifier/WarpOptionNotifier.h"

namespace velqor {

// The WARP configuration generator; disposed when nothing uses it.
inline const NotifierProvider<WarpOptionNotifier> warpOptionNotifierProvider{
    "warpOptionNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
