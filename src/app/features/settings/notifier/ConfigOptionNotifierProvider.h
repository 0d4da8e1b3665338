#pragma once

#include "core/state/NotifierProvider.h"
#include "features/settings/notifier/ConfigOptionNotifier.h"

namespace velqor {

// The options re-apply; kept for the whole process once used.
inline const NotifierProvider<ConfigOptionNotifier> configOptionNotifierProvider{
    "configOptionNotifierProvider"};

}  // namespace velqor
