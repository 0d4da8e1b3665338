#pragma once

#include <QString>

#include "core/state/NotifierProvider.h"
#include "core/state/ProviderFamily.h"
#include "features/profile/notifier/ProfileDetailsNotifier.h"

namespace velqor {

// One details holder per profile id, disposed when no page watches it. Its
// document holds server credentials: observers see its name only.
inline const ProviderFamily<NotifierProvider<ProfileDetailsNotifier>, QString>
    profileDetailsNotifierProvider{"profileDetailsNotifierProvider",
                                   {.autoDispose = true, .secret = true}};

}  // namespace velqor
