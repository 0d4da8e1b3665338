#pragma once

#include "core/state/Provider.h"
#include "features/account/model/AccountSummary.h"
#include "features/account/notifier/AuthNotifierProvider.h"

namespace velqor {

// The signed-in account as the views show it, following the sign-in state:
// its e-mail, empty while the state is loading, signed out or signed in
// without a stored address. Secret: it carries the e-mail address.
inline const Provider<AccountSummary> accountSummaryProvider{
    "accountSummaryProvider",
    [](Ref ref) {
        const auto auth = ref.watch(authNotifierProvider);
        return AccountSummary{auth.value() ? auth.value()->email.value_or(QString()) : QString()};
    },
    {.secret = true}};

}  // namespace velqor
