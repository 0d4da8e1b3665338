#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <tl/expected.hpp>

#include "core/error/AnyError.h"
#include "core/preferences/SecretPreferenceKeys.h"
#include "platform/preferences/PreferenceStore.h"
#include "platform/preferences/SecureStore.h"

namespace velqor {

// The opened preference store: the plain key-value store plus the secure
// store for the secret keys, whose values are loaded when the store opens so
// that every read is synchronous.
//
// Reads of a secret key answer the secure value, or the plain one while a
// value has not been moved yet. Writes of a secret key go to the secure store
// only (a stale plain copy is removed afterwards), and only texts are taken;
// removals and `clear` take the key out of both stores. Nothing throws:
// failures are answered as values.
class PreferencesStore : public std::enable_shared_from_this<PreferencesStore> {
  public:
    using Value = platform::PreferenceValue;
    using Result = tl::expected<void, AnyError>;
    template <typename T>
    using Read = tl::expected<std::optional<T>, AnyError>;

    // Opens the plain store, then reads every secret key from the secure
    // store; a secret that cannot be read is logged (key and error, never a
    // value) and counts as absent. Logs on "preferences".
    static QCoro::Task<tl::expected<std::shared_ptr<PreferencesStore>, AnyError>> open(
        std::shared_ptr<platform::PreferenceStore> plain,
        std::shared_ptr<platform::SecureStore> secure,
        QStringList secretKeys = SecretPreferenceKeys::all());

    PreferencesStore(std::shared_ptr<platform::PreferenceStore> plain,
                     std::shared_ptr<platform::SecureStore> secure, QStringList secretKeys);

    // The raw value of a key, of any kind, or none.
    std::optional<Value> get(const QString& key) const;
    bool contains(const QString& key) const { return get(key).has_value(); }
    // Every key with a value (secret keys included).
    QStringList keys() const;

    // The value of a key as one kind: none when absent, an error when the
    // stored value is of another kind.
    Read<QString> getString(const QString& key) const;
    Read<bool> getBool(const QString& key) const;
    Read<qint64> getInt(const QString& key) const;
    Read<double> getDouble(const QString& key) const;
    Read<QStringList> getStringList(const QString& key) const;

    QCoro::Task<Result> set(QString key, Value value);
    QCoro::Task<Result> setString(QString key, QString value);
    QCoro::Task<Result> setBool(QString key, bool value);
    QCoro::Task<Result> setInt(QString key, qint64 value);
    QCoro::Task<Result> setDouble(QString key, double value);
    QCoro::Task<Result> setStringList(QString key, QStringList value);
    // Removing an absent key succeeds.
    QCoro::Task<Result> remove(QString key);
    // Removes every key, the secret ones from the secure store too.
    QCoro::Task<Result> clear();
    // Copies the plain store's file as it is now to "<file>.<suffix>"
    // (replacing an older copy); answers the copy's path, empty when there
    // was nothing to copy. Secret values are in the secure store, not in it.
    QCoro::Task<tl::expected<QString, AnyError>> keepCopy(QString suffix);
    // The copies the user is told about: the unreadable file opening set
    // aside, and the last copy keepCopy made; empty when there is none.
    QString setAsideCopy() const { return plain_->setAsideCopy(); }
    const QString& lastKeptCopy() const { return lastKeptCopy_; }

    bool isSecretKey(const QString& key) const { return secretKeys_.contains(key); }
    const QStringList& secretKeys() const { return secretKeyList_; }
    // Whether a secret key's value is still only in the plain store.
    bool secretNeedsMove(const QString& key) const;
    // Copies a secret key's plain value to the secure store, then removes it
    // from the plain store. Does nothing when there is nothing to move or a
    // move of that key is under way.
    QCoro::Task<Result> moveSecretToSecureStore(QString key);

  private:
    QCoro::Task<Result> setSecret(QString key, QString value);
    QCoro::Task<Result> removeSecret(QString key);

    std::shared_ptr<platform::PreferenceStore> plain_;
    std::shared_ptr<platform::SecureStore> secure_;
    QStringList secretKeyList_;
    QSet<QString> secretKeys_;
    QHash<QString, QString> secrets_;
    QSet<QString> moving_;
    QString lastKeptCopy_;
};

}  // namespace velqor
