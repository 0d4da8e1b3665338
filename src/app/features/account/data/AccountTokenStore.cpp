/*
 * Keeps the account token and its e-mail as two entries of a secure store and runs every operation
 * on them as one undivided turn. The public methods pass the shared Core to a coroutine that takes
 * the lock and then calls helpers which rely on it being held. replaceToken and clearIfToken
 * compare the stored token inside the same turn as their change, so a token saved in the meantime
 * is not lost. Failed writes and removals come back as values, while an unreadable entry is
 * deleted and reads as absent.
 */
#include "features/account/data/AccountTokenStore.h"

namespace velqor {

// Running coroutines share ownership of this, so an operation still waiting when the
// AccountTokenStore is destroyed keeps the store and the mutex alive.
struct AccountTokenStore::Core {
    std::shared_ptr<platform::SecureStore> store;
    AsyncMutex turns;
};

namespace {

using TokenStoreCore = AccountTokenStore::Core;
using TokenStoreResult = AccountTokenStore::Result;

// Call with the turn held: a failed read also deletes the entry, which must not hit a value that
// another operation is just writing.
QCoro::Task<std::optional<QString>> readTokenEntry(std::shared_ptr<TokenStoreCore> core,
                                                   QString key) {
    auto read = co_await core->store->read(key);
    if (read) {
        co_return std::move(*read);
    }
    AccountTokenStore::logger().warning(
        QStringLiteral("could not read [%1], deleting it: %2").arg(key, read.error()));
    const auto removed = co_await core->store->remove(key);
    if (!removed) {
        AccountTokenStore::logger().warning(
            QStringLiteral("could not delete [%1]: %2").arg(key, removed.error()));
    }
    // The caller sees no value whether or not the deletion worked; only the log tells the two
    // apart.
    co_return std::nullopt;
}

// The token goes first, and a failure there skips the e-mail. If the second write fails, its error
// is returned while the new token stays stored.
QCoro::Task<TokenStoreResult> writeTokenEntries(std::shared_ptr<TokenStoreCore> core, QString token,
                                                QString email) {
    auto written = co_await core->store->write(QString::fromLatin1(AccountTokenStore::tokenKey),
                                               std::move(token));
    if (!written) {
        co_return written;
    }
    co_return co_await core->store->write(QString::fromLatin1(AccountTokenStore::emailKey),
                                          std::move(email));
}

// Removes the token first, so stopping halfway can leave an e-mail without a token but not the
// reverse.
QCoro::Task<TokenStoreResult> removeTokenEntries(std::shared_ptr<TokenStoreCore> core) {
    auto removed = co_await core->store->remove(QString::fromLatin1(AccountTokenStore::tokenKey));
    if (!removed) {
        co_return removed;
    }
    co_return co_await core->store->remove(QString::fromLatin1(AccountTokenStore::emailKey));
}

QCoro::Task<std::optional<QString>> readTokenInTurn(std::shared_ptr<TokenStoreCore> core,
                                                    QString key) {
    // `turn` has to stay a named local: it holds the lock until the coroutine ends, while a
    // temporary would release it at once.
    const auto turn = co_await core->turns.lock();
    co_return co_await readTokenEntry(core, std::move(key));
}

QCoro::Task<TokenStoreResult> saveTokensInTurn(std::shared_ptr<TokenStoreCore> core, QString token,
                                               QString email) {
    // Both writes fall into one turn, so a read cannot slip in between the new token and its
    // e-mail.
    const auto turn = co_await core->turns.lock();
    co_return co_await writeTokenEntries(core, std::move(token), std::move(email));
}

QCoro::Task<TokenStoreResult> clearTokensInTurn(std::shared_ptr<TokenStoreCore> core) {
    const auto turn = co_await core->turns.lock();
    co_return co_await removeTokenEntries(core);
}

// True once `written` succeeded; its failure otherwise.
tl::expected<bool, QString> wroteTokens(const TokenStoreResult& written) {
    if (!written) {
        return tl::unexpected(written.error());
    }
    return true;
}

// An `expected` of nullopt matches when no token is stored, and an unreadable token counts as
// none.
QCoro::Task<bool> holdsToken(std::shared_ptr<TokenStoreCore> core,
                             std::optional<QString> expected) {
    co_return co_await readTokenEntry(core, QString::fromLatin1(AccountTokenStore::tokenKey)) ==
        expected;
}

// Say a request went out with token A and its answer brings B. If A is still stored, B replaces it
// and the result is true; if a save has stored C meanwhile, C stays and the result is false. An
// error means that a write failed.
QCoro::Task<tl::expected<bool, QString>> replaceTokenInTurn(std::shared_ptr<TokenStoreCore> core,
                                                            std::optional<QString> sent,
                                                            QString token) {
    const auto turn = co_await core->turns.lock();
    if (!co_await holdsToken(core, std::move(sent))) {
        co_return false;
    }
    // The e-mail is read back because the two entries are written as a pair; without one the token
    // is not replaced.
    const auto email =
        co_await readTokenEntry(core, QString::fromLatin1(AccountTokenStore::emailKey));
    if (!email || email->isEmpty()) {
        co_return false;
    }
    co_return wroteTokens(co_await writeTokenEntries(core, std::move(token), *email));
}

// A late rejection of an old token gives false and leaves a newer sign-in alone. With nothing
// stored the result is false as well, since `rejected` is a value and cannot equal nullopt.
QCoro::Task<tl::expected<bool, QString>> clearTokensIfInTurn(std::shared_ptr<TokenStoreCore> core,
                                                             QString rejected) {
    const auto turn = co_await core->turns.lock();
    if (!co_await holdsToken(core, std::move(rejected))) {
        co_return false;
    }
    co_return wroteTokens(co_await removeTokenEntries(core));
}

}  // namespace

AccountTokenStore::AccountTokenStore(std::shared_ptr<platform::SecureStore> store)
    : core_(std::make_shared<Core>(Core{std::move(store), {}})) {}

// Not a coroutine itself: it hands on a shared copy of core_, so the returned task does not depend
// on this object. The methods below do the same.
QCoro::Task<AccountTokenStore::Result> AccountTokenStore::save(QString token, QString email) {
    return saveTokensInTurn(core_, std::move(token), std::move(email));
}

QCoro::Task<AccountTokenStore::Result> AccountTokenStore::clear() {
    return clearTokensInTurn(core_);
}

QCoro::Task<std::optional<QString>> AccountTokenStore::readJwt() {
    return readTokenInTurn(core_, QString::fromLatin1(tokenKey));
}

QCoro::Task<std::optional<QString>> AccountTokenStore::readEmail() {
    return readTokenInTurn(core_, QString::fromLatin1(emailKey));
}

QCoro::Task<tl::expected<bool, QString>> AccountTokenStore::replaceToken(
    std::optional<QString> sent, QString token) {
    return replaceTokenInTurn(core_, std::move(sent), std::move(token));
}

QCoro::Task<tl::expected<bool, QString>> AccountTokenStore::clearIfToken(QString rejected) {
    return clearTokensIfInTurn(core_, std::move(rejected));
}

}  // namespace velqor
