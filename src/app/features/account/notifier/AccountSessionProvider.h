#pragma once

#include "core/state/NotifierProvider.h"
#include "features/account/notifier/AccountSessionNotifier.h"

namespace velqor {

// The account session; kept for the whole process. Secret: its value
// carries the subscription address and share links with credentials.
inline const NotifierProvider<AccountSessionNotifier> accountSessionProvider{
    "accountSessionProvider", {.secret = true}};

}  // namespace velqor
