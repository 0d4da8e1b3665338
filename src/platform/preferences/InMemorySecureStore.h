#pragma once

#include <QHash>

#include "platform/preferences/SecureStore.h"

namespace velqor::platform {

// A secure store that keeps its texts in memory for the life of the process:
// for tests and headless runs (VELQOR_SECURE_STORE=memory). Nothing is
// written anywhere.
class InMemorySecureStore : public SecureStore {
  public:
    QCoro::Task<tl::expected<std::optional<QString>, QString>> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

  private:
    QHash<QString, QString> values_;
};

}  // namespace velqor::platform
