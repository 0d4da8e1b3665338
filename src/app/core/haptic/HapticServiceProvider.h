#pragma once

#include "core/haptic/HapticService.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// Haptic feedback (state: on or off); kept alive.
inline const NotifierProvider<HapticService> hapticServiceProvider{"hapticServiceProvider"};

}  // namespace velqor
