#pragma once

#include <QString>

namespace velqor {

// What the views show of the signed-in account.
struct AccountSummary {
    // Empty when no one is signed in or the account has no e-mail.
    QString email;

    bool operator==(const AccountSummary&) const = default;
};

}  // namespace velqor
