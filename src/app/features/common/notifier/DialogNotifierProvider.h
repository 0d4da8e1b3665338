#pragma once

#include "core/state/NotifierProvider.h"
#include "features/common/notifier/DialogNotifier.h"

namespace velqor {

// The dialog presenter; kept alive.
inline const NotifierProvider<DialogNotifier> dialogNotifierProvider{"dialogNotifierProvider"};

}  // namespace velqor
