#pragma once

#include "core/state/NotifierProvider.h"
#include "features/profile/notifier/ProfilesNotifier.h"

namespace velqor {

// The profile list; disposed when nothing watches it. Its value carries the
// subscription links (often access tokens): observers see its name only.
inline const NotifierProvider<ProfilesNotifier> profilesNotifierProvider{
    "profilesNotifierProvider", {.autoDispose = true, .secret = true}};

}  // namespace velqor
