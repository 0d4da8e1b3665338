#pragma once

#include "core/state/NotifierProvider.h"
#include "features/settings/notifier/WarpLicenseNotifier.h"

namespace velqor {

// The WARP terms consent; disposed when nothing uses it.
inline const NotifierProvider<WarpLicenseNotifier> warpLicenseNotifierProvider{
    "warpLicenseNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
