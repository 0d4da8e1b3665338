#pragma once

#include "core/state/NotifierProvider.h"
#include "features/log/notifier/LogsOverviewNotifier.h"

namespace velqor {

// The logs page's state; disposed 20 s after its last watcher leaves.
inline const NotifierProvider<LogsOverviewNotifier> logsOverviewNotifierProvider{
    "logsOverviewNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
