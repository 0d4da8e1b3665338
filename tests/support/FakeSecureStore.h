#pragma once

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <chrono>

#include "platform/preferences/SecureStore.h"

namespace velqor::testing {

// An in-memory secure store whose operations can be made to fail, or slow
// (each then waits `delay` on the event loop, as a real keychain does, so
// that callers' steps could interleave). `operations` records each one as
// it takes effect: "read <key>", "write <key>", "remove <key>".
class FakeSecureStore : public platform::SecureStore {
  public:
    QCoro::Task<tl::expected<std::optional<QString>, QString>> read(QString key) override {
        co_await pause();
        operations.append(QStringLiteral("read ") + key);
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
        co_await pause();
        operations.append(QStringLiteral("write ") + key);
        ++writes;
        if (failWrites) {
            co_return tl::unexpected(QStringLiteral("keychain locked"));
        }
        values.insert(key, value);
        co_return Result{};
    }

    QCoro::Task<Result> remove(QString key) override {
        co_await pause();
        operations.append(QStringLiteral("remove ") + key);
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
    std::chrono::milliseconds delay{0};
    QStringList operations;

  private:
    QCoro::Task<void> pause() const {
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
    }
};

}  // namespace velqor::testing
