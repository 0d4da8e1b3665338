#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "tavrincore/CoreLogSource.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor {

// The core's live log, as the log repository reads it: the core service's log
// stream. Tests override it.
inline const Provider<std::shared_ptr<CoreLogSource>> coreLogSourceProvider{
    "coreLogSourceProvider",
    [](Ref ref) -> std::shared_ptr<CoreLogSource> { return ref.watch(tavrinCoreServiceProvider); }};

}  // namespace velqor
