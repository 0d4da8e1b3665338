#pragma once

#include "core/state/NotifierProvider.h"
#include "features/profile/notifier/ForegroundProfilesUpdateNotifier.h"

namespace velqor {

// Kept for the whole process; the root view listens to it from its first
// build so that the periodic refresh runs as long as the application does.
inline const NotifierProvider<ForegroundProfilesUpdateNotifier>
    foregroundProfilesUpdateNotifierProvider{"foregroundProfilesUpdateNotifierProvider"};

}  // namespace velqor
