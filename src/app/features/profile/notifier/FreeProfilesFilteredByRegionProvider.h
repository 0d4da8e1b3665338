#pragma once

#include <QCoro/QCoroTask>
#include <vector>

#include "core/state/FutureProvider.h"
#include "features/profile/model/FreeProfile.h"

namespace velqor {

// The free subscriptions meant for the region of the core options
// (ConfigOptions::region), as a new list; recomputed whenever the region or
// the free list changes. Disposed when nothing watches it.
QCoro::Task<std::vector<FreeProfile>> freeProfilesFilteredByRegion(Ref ref);

inline const FutureProvider<std::vector<FreeProfile>> freeProfilesFilteredByRegionProvider{
    "freeProfilesFilteredByRegionProvider", &freeProfilesFilteredByRegion, {.autoDispose = true}};

}  // namespace velqor
