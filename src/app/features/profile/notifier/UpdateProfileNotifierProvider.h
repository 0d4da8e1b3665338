#pragma once

#include <QString>

#include "core/state/NotifierProvider.h"
#include "core/state/ProviderFamily.h"
#include "features/profile/notifier/UpdateProfileNotifier.h"

namespace velqor {

// One update holder per profile id.
inline const ProviderFamily<NotifierProvider<UpdateProfileNotifier>, QString>
    updateProfileNotifierProvider{"updateProfileNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
