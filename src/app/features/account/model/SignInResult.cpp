/*
 * Turns the account service's sign-in answer into a SignInResult, or into the reason why the
 * answer can't be used.
 */
#include "features/account/model/SignInResult.h"

namespace velqor {

tl::expected<SignInResult, QString> SignInResult::fromAnswer(const nlohmann::ordered_json& answer) {
    if (!answer.is_object()) {
        return tl::unexpected(QStringLiteral("is not a JSON object"));
    }
    const auto token = answer.find("token");
    const auto email = answer.find("email");
    for (const auto& [key, it] : {std::pair{"token", token}, std::pair{"email", email}}) {
        // The token is checked first, so an answer lacking both texts reports "token"; the end
        // test must precede the dereference.
        if (it == answer.end() || !it->is_string()) {
            return tl::unexpected(QStringLiteral("has no text [%1]").arg(QLatin1String(key)));
        }
    }
    return SignInResult{QString::fromStdString(email->get_ref<const std::string&>()),
                        QString::fromStdString(token->get_ref<const std::string&>())};
}

}  // namespace velqor
