#pragma once

#include "core/state/NotifierProvider.h"
#include "features/app_update/notifier/AppUpdateNotifier.h"

namespace velqor {

// The release check; kept alive for the whole process.
inline const NotifierProvider<AppUpdateNotifier> appUpdateNotifierProvider{
    "appUpdateNotifierProvider"};

}  // namespace velqor
