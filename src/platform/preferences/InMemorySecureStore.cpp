#include "platform/preferences/InMemorySecureStore.h"

namespace velqor::platform {

QCoro::Task<tl::expected<std::optional<QString>, QString>> InMemorySecureStore::read(QString key) {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd()) {
        co_return std::optional<QString>{};
    }
    co_return std::optional<QString>{*it};
}

QCoro::Task<SecureStore::Result> InMemorySecureStore::write(QString key, QString value) {
    values_.insert(key, value);
    co_return Result{};
}

QCoro::Task<SecureStore::Result> InMemorySecureStore::remove(QString key) {
    values_.remove(key);
    co_return Result{};
}

}  // namespace velqor::platform
