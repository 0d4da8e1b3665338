#pragma once

#include "core/state/Notifier.h"
#include "core/state/NotifierProvider.h"
#include "features/profile/model/ProfilesSortOrder.h"

namespace velqor {

// The chosen order of the profile list, (last update, descending) at first;
// disposed when nothing watches it, so the order returns to that default.
class ProfilesSortNotifier : public Notifier<ProfilesSortOrder> {
    Q_OBJECT

  public:
    // Sets the key and keeps the direction; gives the new key.
    ProfilesSort changeSort(ProfilesSort sort) {
        setState({sort, state().mode});
        return sort;
    }
    // Flips the direction and keeps the key; gives the key.
    ProfilesSort toggleMode() {
        const auto current = state();
        setState({current.by, current.mode == SortMode::ascending ? SortMode::descending
                                                                  : SortMode::ascending});
        return current.by;
    }

  protected:
    ProfilesSortOrder build() override { return {}; }
};

inline const NotifierProvider<ProfilesSortNotifier> profilesSortNotifierProvider{
    "profilesSortNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
