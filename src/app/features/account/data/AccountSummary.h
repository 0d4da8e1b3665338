#pragma once

#include <QString>

#include "core/state/Provider.h"

namespace velqor {

// What the views show of the signed-in account.
struct AccountSummary {
    // Empty when no one is signed in or the account has no e-mail.
    QString email;
    // Whether the session can be ended from the views.
    bool canSignOut = false;

    bool operator==(const AccountSummary&) const = default;
};

// The signed-in account as the views show it. Until the sign-in state is
// built it answers an empty summary: no e-mail, nothing to sign out of.
inline const Provider<AccountSummary> accountSummaryProvider{"accountSummaryProvider",
                                                             [](Ref) { return AccountSummary{}; }};

}  // namespace velqor
