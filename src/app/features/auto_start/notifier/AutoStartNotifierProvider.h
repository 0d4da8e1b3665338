#pragma once

#include "core/state/NotifierProvider.h"
#include "features/auto_start/notifier/AutoStartNotifier.h"

namespace velqor {

// Launch at login; created by start-up, kept for the process.
inline const NotifierProvider<AutoStartNotifier> autoStartNotifierProvider{
    "autoStartNotifierProvider"};

}  // namespace velqor
