#pragma once

#include "core/state/NotifierProvider.h"
#include "features/account/notifier/AuthNotifier.h"

namespace velqor {

// The sign-in state; kept for the whole process. Secret: its value carries
// the account's e-mail address.
inline const NotifierProvider<AuthNotifier> authNotifierProvider{"authNotifierProvider",
                                                                 {.secret = true}};

}  // namespace velqor
