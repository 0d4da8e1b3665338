#pragma once

#include "core/state/NotifierProvider.h"
#include "features/connection/notifier/ServiceRunningNotifier.h"

namespace velqor {

// True while connected (see ServiceRunningNotifier); kept alive.
inline const NotifierProvider<ServiceRunningNotifier> serviceRunningProvider{
    "serviceRunningProvider"};

}  // namespace velqor
