#pragma once

#include "core/state/NotifierProvider.h"
#include "features/proxy/notifier/ProxiesOverviewNotifier.h"

namespace velqor {

// The proxies page's group; disposed 15 s after its last watcher leaves.
inline const NotifierProvider<ProxiesOverviewNotifier> proxiesOverviewNotifierProvider{
    "proxiesOverviewNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
