#pragma once

#include "core/state/NotifierProvider.h"
#include "features/proxy/notifier/ProxiesSortNotifier.h"

namespace velqor {

// The proxies page's sort mode; kept for the whole process.
inline const NotifierProvider<ProxiesSortNotifier> proxiesSortNotifierProvider{
    "proxiesSortNotifierProvider"};

}  // namespace velqor
