/*
 * Narrows the free list to the entries whose region equals the configured one, keeping their
 * order.
 */
#include "features/profile/notifier/FreeProfilesFilteredByRegionProvider.h"

#include "features/profile/notifier/FreeProfilesNotifier.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

QCoro::Task<std::vector<FreeProfile>> freeProfilesFilteredByRegion(Ref ref) {
    const auto all = co_await ref.watchFuture(freeProfilesNotifierProvider);
    // The provider may be disposed during the wait; this ends the work before the ref is used
    // again.
    if (!ref.mounted()) {
        co_return {};
    }
    const Region region = ref.watch(ConfigOptions::region);
    std::vector<FreeProfile> mine;
    for (const auto& profile : all) {
        if (profile.region == region) {
            mine.push_back(profile);
        }
    }
    co_return mine;
}

}  // namespace velqor
