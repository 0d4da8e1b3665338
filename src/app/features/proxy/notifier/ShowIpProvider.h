#pragma once

#include "core/state/NotifierProvider.h"
#include "features/proxy/notifier/ShowIpNotifier.h"

namespace velqor {

// Whether addresses are revealed; kept 20 s after its last watcher leaves.
inline const NotifierProvider<ShowIpNotifier> showIpProvider{"showIpProvider",
                                                             {.autoDispose = true}};

}  // namespace velqor
