#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "core/state/Ref.h"
#include "features/app/data/CoreServiceInit.h"
#include "features/app/data/TavrinCoreServiceInit.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

namespace velqor {

// The core service's set-up, for the root view's return to the foreground.
inline const Provider<std::shared_ptr<CoreServiceInit>> coreServiceInitProvider{
    "coreServiceInitProvider", [](Ref ref) -> std::shared_ptr<CoreServiceInit> {
        return std::make_shared<TavrinCoreServiceInit>(ref.read(tavrinCoreServiceProvider));
    }};

}  // namespace velqor
