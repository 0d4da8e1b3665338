#pragma once

#include <QHash>

#include "platform/preferences/SecureStore.h"

namespace velqor::platform {

// A secure store that keeps its texts in memory for the life of the process:
// for tests and headless runs (VELQOR_SECURE_STORE=memory). Nothing is
// written anywhere. It starts with the texts it is given; the selector gives
// it the test-only seed of the environment, so that a process a test starts
// can begin signed in.
class InMemorySecureStore : public SecureStore {
  public:
    // The variable that holds the seed: a JSON object of texts by key, for
    // example {"jwt_token":"t"}. Read only for the in-memory store.
    static constexpr const char* seedVariable = "VELQOR_SECURE_STORE_SEED";
    // The largest seed read; a longer one is ignored.
    static constexpr qsizetype maxSeedBytes = 64 * 1024;

    InMemorySecureStore() = default;
    explicit InMemorySecureStore(QHash<QString, QString> initial);

    // The seed of this process's environment: empty when the variable is
    // unset, too long, not a JSON object, or for each member that is not a
    // text. A seed that cannot be read is said on the warning channel,
    // without its content.
    static QHash<QString, QString> seedFromEnvironment();

    QCoro::Task<tl::expected<std::optional<QString>, QString>> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

  private:
    QHash<QString, QString> values_;
};

}  // namespace velqor::platform
