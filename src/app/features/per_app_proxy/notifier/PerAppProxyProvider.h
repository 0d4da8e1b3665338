#pragma once

#include <optional>

#include "core/state/NotifierProvider.h"
#include "core/state/ProviderFamily.h"
#include "features/per_app_proxy/notifier/PerAppProxy.h"

namespace velqor {

// One member per list mode (or none); released when nobody uses it.
inline const ProviderFamily<NotifierProvider<PerAppProxy>, std::optional<AppProxyMode>>
    perAppProxyProvider{"perAppProxyProvider", {.autoDispose = true}};

}  // namespace velqor
