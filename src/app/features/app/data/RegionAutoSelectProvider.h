#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "core/state/Ref.h"
#include "features/app/data/RegionAutoSelect.h"

namespace velqor {

// The first-run region and language choice; none until start-up provides it (the first-run
// routine then has no choice to make).
inline const Provider<std::shared_ptr<RegionAutoSelect>> regionAutoSelectProvider{
    "regionAutoSelectProvider", [](Ref) -> std::shared_ptr<RegionAutoSelect> { return nullptr; }};

}  // namespace velqor
