#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <tl/expected.hpp>

namespace velqor::platform {

// The platform's secure store (keychain): texts under keys. Every operation
// is asynchronous and answers an error text instead of throwing. Error texts
// never carry the stored values.
class SecureStore {
  public:
    using Result = tl::expected<void, QString>;

    virtual ~SecureStore() = default;

    // An absent key reads as none.
    virtual QCoro::Task<tl::expected<std::optional<QString>, QString>> read(QString key) = 0;
    virtual QCoro::Task<Result> write(QString key, QString value) = 0;
    // Deleting an absent key succeeds.
    virtual QCoro::Task<Result> remove(QString key) = 0;
};

}  // namespace velqor::platform
