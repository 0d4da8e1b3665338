#pragma once

#include <QHash>
#include <QSet>

#include "platform/preferences/SecureStore.h"

namespace velqor::testing {

// An in-memory secure store whose operations can be made to fail.
class FakeSecureStore : public platform::SecureStore {
  public:
    QCoro::Task<tl::expected<std::optional<QString>, QString>> read(QString key) override {
        if (failReads.contains(key)) {
            co_return tl::unexpected(QStringLiteral("keychain locked"));
        }
        const auto it = values.constFind(key);
        if (it == values.constEnd()) {
            co_return std::optional<QString>{};
        }
        co_return std::optional<QString>{*it};
    }

    QCoro::Task<Result> write(QString key, QString value) override {
        ++writes;
        if (failWrites) {
            co_return tl::unexpected(QStringLiteral("keychain locked"));
        }
        values.insert(key, value);
        co_return Result{};
    }

    QCoro::Task<Result> remove(QString key) override {
        if (failWrites) {
            co_return tl::unexpected(QStringLiteral("keychain locked"));
        }
        values.remove(key);
        co_return Result{};
    }

    QHash<QString, QString> values;
    QSet<QString> failReads;
    bool failWrites = false;
    int writes = 0;
};

}  // namespace velqor::testing
