#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "features/log/data/CoreLogSource.h"
#include "features/log/data/NoCoreLogSource.h"

namespace velqor {

// The core's live log, as the log repository reads it. Until the core bridge
// provides its source this is a NoCoreLogSource (no records, clearing
// succeeds); the bridge replaces this body, tests override it.
inline const Provider<std::shared_ptr<CoreLogSource>> coreLogSourceProvider{
    "coreLogSourceProvider",
    [](Ref) -> std::shared_ptr<CoreLogSource> { return std::make_shared<NoCoreLogSource>(); }};

}  // namespace velqor
