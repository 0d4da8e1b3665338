#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <tl/expected.hpp>

#include "platform/preferences/PreferenceValue.h"

namespace velqor::platform {

// The platform's key-value preference store. `open` loads every key into a
// snapshot; reads are answered from it synchronously. A write or removal
// changes the snapshot and persists it; when persisting fails the snapshot is
// put back as it was and the error is answered. Nothing here throws.
class PreferenceStore {
  public:
    using Result = tl::expected<void, QString>;

    virtual ~PreferenceStore() = default;

    // Loads the store. Success carries notes on what could not be loaded
    // (for the caller to log); failure means the store cannot be used.
    virtual QCoro::Task<tl::expected<QStringList, QString>> open() = 0;

    virtual std::optional<PreferenceValue> get(const QString& key) const = 0;
    virtual QStringList keys() const = 0;

    virtual QCoro::Task<Result> set(QString key, PreferenceValue value) = 0;
    // Removing an absent key succeeds.
    virtual QCoro::Task<Result> remove(QString key) = 0;
    virtual QCoro::Task<Result> clear() = 0;
    // Copies what the store holds now, as it is kept, to a copy named with
    // `suffix`, replacing an older copy of that name; answers where the copy
    // is, or an empty text when there is nothing to copy.
    virtual QCoro::Task<tl::expected<QString, QString>> keepCopy(QString suffix) = 0;
    // Where the last `open` kept a file it could not read before it started
    // empty; empty when it kept none.
    virtual QString setAsideCopy() const { return {}; }
};

}  // namespace velqor::platform
