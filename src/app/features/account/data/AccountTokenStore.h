#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <tl/expected.hpp>

#include "core/async/AsyncMutex.h"
#include "core/logger/InfraLogger.h"
#include "platform/preferences/SecureStore.h"

namespace velqor {

// The account token and the account's e-mail address in the platform's
// secure store, under exactly the keys "jwt_token" and "user_email"; a user
// counts as signed in while a token is stored.
//
// Operations run one at a time in the order they were called, each
// comparison with the write that depends on it in one step, so that a late
// answer of the account service cannot undo a sign-out or a newer sign-in.
// Reads never fail: an entry that cannot be read is deleted (a failure of
// that delete is ignored) and reads as none. Writes answer the store's error
// text, which never carries a stored value.
class AccountTokenStore : private InfraLogger<AccountTokenStore> {
  public:
    using InfraLogger::logger;
    using Result = tl::expected<void, QString>;

    static constexpr auto tokenKey = "jwt_token";
    static constexpr auto emailKey = "user_email";

    explicit AccountTokenStore(std::shared_ptr<platform::SecureStore> store);

    // Writes the token, then the e-mail; a failed write ends it there (the
    // token may then be stored without the e-mail).
    QCoro::Task<Result> save(QString token, QString email);
    // Deletes the token, then the e-mail; a failed delete ends it there.
    QCoro::Task<Result> clear();
    QCoro::Task<std::optional<QString>> readJwt();
    QCoro::Task<std::optional<QString>> readEmail();

    // The service's replacement for the token `sent` (none: a request sent
    // without a token): saved with the stored e-mail, but only while the
    // stored token is still `sent` and a non-empty e-mail is stored. True
    // when it saved.
    QCoro::Task<tl::expected<bool, QString>> replaceToken(std::optional<QString> sent,
                                                          QString token);
    // Clears the store, but only while the stored token is still `rejected`.
    // True when it cleared.
    QCoro::Task<tl::expected<bool, QString>> clearIfToken(QString rejected);

    // What a request shares with the store (defined in the source file).
    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace velqor
