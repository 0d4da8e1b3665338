#pragma once

#include "core/state/NotifierProvider.h"
#include "features/system_tray/notifier/SystemTrayNotifier.h"

namespace velqor {

// The tray; created by start-up, kept for the process.
inline const NotifierProvider<SystemTrayNotifier> systemTrayNotifierProvider{
    "systemTrayNotifierProvider"};

}  // namespace velqor
