#pragma once

#include "platform/preferences/SecureStore.h"

namespace velqor::platform {

// The secure store on the desktop keychain (Secret Service) through
// QtKeychain, under one service name. Its plain-text fall-back is always
// off: when no keychain answers, operations fail instead of writing secrets
// to a file.
class KeychainSecureStore : public SecureStore {
  public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Velqor"));

    QCoro::Task<tl::expected<std::optional<QString>, QString>> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

  private:
    QString service_;
};

}  // namespace velqor::platform
