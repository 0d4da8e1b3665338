#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace velqor {

// What a sign-in call answers: the account's e-mail address and its token.
// The token is a secret: it never goes to a log or a text form.
struct SignInResult {
    QString email;
    QString jwt;

    // Reads a sign-in answer, a JSON object with the texts "token" and
    // "email"; otherwise why not ("has no text [token]"), never quoting it.
    static tl::expected<SignInResult, QString> fromAnswer(const nlohmann::ordered_json& answer);

    friend bool operator==(const SignInResult&, const SignInResult&) = default;
};

}  // namespace velqor
