#pragma once

#include <QString>

namespace velqor {

// What a sign-in call answers: the account's e-mail address and its token.
// The token is a secret: it never goes to a log or a text form.
struct SignInResult {
    QString email;
    QString jwt;

    friend bool operator==(const SignInResult&, const SignInResult&) = default;
};

}  // namespace velqor
