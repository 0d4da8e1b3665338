#pragma once

#include "core/state/NotifierProvider.h"
#include "features/proxy/notifier/ActiveProxyNotifier.h"

namespace velqor {

// The active proxy; kept for the whole process once created.
inline const NotifierProvider<ActiveProxyNotifier> activeProxyNotifierProvider{
    "activeProxyNotifierProvider"};

}  // namespace velqor
