#pragma once

#include <QString>
#include <optional>

namespace velqor {

// Who is signed in: `signedIn` and the account's e-mail address, absent when
// signed out and empty when signed in without a stored address. The text
// form never shows the address.
struct AccountAuth {
    bool signedIn = false;
    std::optional<QString> email;

    static AccountAuth signedOut() { return AccountAuth{}; }
    static AccountAuth signedInAs(QString email) { return AccountAuth{true, std::move(email)}; }

    QString toString() const {
        return signedIn ? QStringLiteral("AccountAuth(signedIn)")
                        : QStringLiteral("AccountAuth(signedOut)");
    }

    friend bool operator==(const AccountAuth&, const AccountAuth&) = default;
};

}  // namespace velqor
