#pragma once

#include "core/state/NotifierProvider.h"
#include "features/app_update/notifier/UpdatePromptNotifier.h"

namespace velqor {

// The update prompt's once-per-start memory; kept alive.
inline const NotifierProvider<UpdatePromptNotifier> updatePromptNotifierProvider{
    "updatePromptNotifierProvider"};

}  // namespace velqor
