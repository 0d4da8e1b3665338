#pragma once

#include "core/router/AppRouterNotifier.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// The application router, made once and kept for the whole process. QML:
// HolderSubscription { holder: "appRouterProvider" }.
inline const NotifierProvider<AppRouterNotifier> appRouterProvider{"appRouterProvider"};

}  // namespace velqor
