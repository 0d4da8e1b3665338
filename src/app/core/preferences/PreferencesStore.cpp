/*
 * Puts one key-value interface over a plain store and a secure store. Opening loads the secret
 * values into memory, so reads are synchronous: they look at that cache first for a secret key and
 * then at the plain store. Writes and removals are coroutines that branch on whether the key is
 * secret, and they change the cache only after the secure store has accepted the change. Platform
 * errors are turned into AnyError on the way out. A secret still lying in the plain store can be
 * moved over with moveSecretToSecureStore.
 */
#include "core/preferences/PreferencesStore.h"

#include "core/logger/Logger.h"

namespace velqor {

namespace {

AnyError storeError(QString text) {
    AnyError error;
    error.kind = ErrorKind::other;
    error.text = std::move(text);
    return error;
}

// Wraps a default-made T in the platform's value type just to ask for its kind name; the value
// itself is irrelevant.
template <typename T>
QString kindName() {
    return platform::preferenceKindName(platform::PreferenceValue(T{}));
}

// Matches the stored kind exactly, with no conversion: a qint64 read as double is an error, not a
// widened number. Absence is a success holding an empty optional, so callers can tell "not set"
// from "wrong kind".
template <typename T>
PreferencesStore::Read<T> readAs(const std::optional<platform::PreferenceValue>& value) {
    if (!value) {
        return std::optional<T>{};
    }
    if (const auto* typed = std::get_if<T>(&*value)) {
        return std::optional<T>{*typed};
    }
    return tl::unexpected(
        storeError(QStringLiteral("expected %1 but found %2")
                       .arg(kindName<T>(), platform::preferenceKindName(*value))));
}

PreferencesStore::Result fromPlatform(const platform::PreferenceStore::Result& result) {
    if (!result) {
        return tl::unexpected(storeError(result.error()));
    }
    return {};
}

}  // namespace

QCoro::Task<tl::expected<std::shared_ptr<PreferencesStore>, AnyError>> PreferencesStore::open(
    std::shared_ptr<platform::PreferenceStore> plain, std::shared_ptr<platform::SecureStore> secure,
    QStringList secretKeys) {
    const auto& logger = Logger::named(QStringLiteral("preferences"));
    logger.debug(QStringLiteral("initializing preferences"));
    if (!plain || !secure) {
        auto error =
            storeError(QStringLiteral("no preference store or secure store is registered"));
        logger.error(QStringLiteral("error initializing preferences"), error);
        co_return tl::unexpected(error);
    }
    const auto opened = co_await plain->open();
    if (!opened) {
        auto error = storeError(opened.error());
        logger.error(QStringLiteral("error initializing preferences"), error);
        co_return tl::unexpected(error);
    }
    for (const auto& note : *opened) {
        logger.warning(note);
    }

    // secretKeys is copied, not moved, because the loop below still walks it.
    auto store = std::make_shared<PreferencesStore>(plain, secure, secretKeys);
    for (const auto& key : secretKeys) {
        const auto value = co_await secure->read(key);
        if (!value) {
            logger.warning(
                QStringLiteral("error reading secure preference [%1]: %2").arg(key, value.error()),
                storeError(value.error()));
            // One unreadable secret does not stop the store from opening. The key stays out of the
            // cache, so get falls through to a plain value if there is one.
            continue;
        }
        if (*value) {
            store->secrets_.insert(key, **value);
        }
    }
    co_return store;
}

// The set is filled from secretKeyList_, not from the parameter, which has been moved from by
// then. This relies on secretKeyList_ being declared before secretKeys_. The list keeps the order
// for iteration, the set serves lookups.
PreferencesStore::PreferencesStore(std::shared_ptr<platform::PreferenceStore> plain,
                                   std::shared_ptr<platform::SecureStore> secure,
                                   QStringList secretKeys)
    : plain_(std::move(plain)),
      secure_(std::move(secure)),
      secretKeyList_(std::move(secretKeys)),
      secretKeys_(secretKeyList_.begin(), secretKeyList_.end()) {}

std::optional<PreferencesStore::Value> PreferencesStore::get(const QString& key) const {
    // The secure value wins when both stores hold the key; the plain one answers only while the
    // cache has none.
    if (isSecretKey(key)) {
        const auto it = secrets_.constFind(key);
        if (it != secrets_.constEnd()) {
            return Value(*it);
        }
    }
    return plain_->get(key);
}

QStringList PreferencesStore::keys() const {
    auto all = plain_->keys();
    for (auto it = secrets_.constBegin(); it != secrets_.constEnd(); ++it) {
        // A secret whose plain copy still exists is in both sources and must be listed once.
        if (!all.contains(it.key())) {
            all.append(it.key());
        }
    }
    return all;
}

PreferencesStore::Read<QString> PreferencesStore::getString(const QString& key) const {
    return readAs<QString>(get(key));
}

PreferencesStore::Read<bool> PreferencesStore::getBool(const QString& key) const {
    return readAs<bool>(get(key));
}

PreferencesStore::Read<qint64> PreferencesStore::getInt(const QString& key) const {
    return readAs<qint64>(get(key));
}

PreferencesStore::Read<double> PreferencesStore::getDouble(const QString& key) const {
    return readAs<double>(get(key));
}

PreferencesStore::Read<QStringList> PreferencesStore::getStringList(const QString& key) const {
    return readAs<QStringList>(get(key));
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::set(QString key, Value value) {
    if (isSecretKey(key)) {
        // Checked before either store is touched, so a bool or number for a secret key leaves the
        // old value in place.
        auto* text = std::get_if<QString>(&value);
        if (!text) {
            co_return tl::unexpected(
                storeError(QStringLiteral("the secure preference [%1] takes only text").arg(key)));
        }
        co_return co_await setSecret(key, *text);
    }
    // Holds a reference to this store while the coroutine is suspended, so it outlives a caller
    // that drops its own. lock() gives null, without throwing, when no shared_ptr owns the object.
    const auto self = weak_from_this().lock();
    co_return fromPlatform(co_await plain_->set(key, std::move(value)));
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::setString(QString key, QString value) {
    co_return co_await set(std::move(key), Value(std::move(value)));
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::setBool(QString key, bool value) {
    co_return co_await set(std::move(key), Value(value));
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::setInt(QString key, qint64 value) {
    co_return co_await set(std::move(key), Value(value));
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::setDouble(QString key, double value) {
    co_return co_await set(std::move(key), Value(value));
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::setStringList(QString key,
                                                                      QStringList value) {
    co_return co_await set(std::move(key), Value(std::move(value)));
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::remove(QString key) {
    if (isSecretKey(key)) {
        co_return co_await removeSecret(key);
    }
    const auto self = weak_from_this().lock();
    co_return fromPlatform(co_await plain_->remove(key));
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::clear() {
    const auto self = weak_from_this().lock();
    Result result = fromPlatform(co_await plain_->clear());
    // Carries on after a failure so that one stubborn key does not keep the others. The first
    // error is the one answered: if the plain clear fails and a secret's removal fails too, the
    // plain error is returned. A secret that could not be removed stays in the cache, matching the
    // secure store.
    for (const auto& key : secretKeyList_) {
        const auto removed = co_await secure_->remove(key);
        if (removed) {
            secrets_.remove(key);
        } else if (result) {
            result = tl::unexpected(storeError(removed.error()));
        }
    }
    co_return result;
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::setSecret(QString key, QString value) {
    const auto self = weak_from_this().lock();
    // The secure write comes first: if it fails, the cache and any plain copy are left as they
    // were. If only the plain removal below fails, the call answers an error although get already
    // returns the new value.
    const auto written = co_await secure_->write(key, value);
    if (!written) {
        co_return tl::unexpected(storeError(written.error()));
    }
    secrets_.insert(key, value);
    if (plain_->get(key)) {
        co_return fromPlatform(co_await plain_->remove(key));
    }
    co_return Result{};
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::removeSecret(QString key) {
    const auto self = weak_from_this().lock();
    // Both stores have to lose the key, since get would otherwise fall back to a plain copy. When
    // the secure removal fails, nothing else is touched and the secret stays readable.
    const auto removed = co_await secure_->remove(key);
    if (!removed) {
        co_return tl::unexpected(storeError(removed.error()));
    }
    secrets_.remove(key);
    co_return fromPlatform(co_await plain_->remove(key));
}

bool PreferencesStore::secretNeedsMove(const QString& key) const {
    return isSecretKey(key) && !secrets_.contains(key) && plain_->get(key).has_value() &&
           !moving_.contains(key);
}

QCoro::Task<PreferencesStore::Result> PreferencesStore::moveSecretToSecureStore(QString key) {
    if (!secretNeedsMove(key)) {
        co_return Result{};
    }
    // The value is certain to be there: secretNeedsMove has just seen it, and nothing suspends in
    // between.
    const auto plainValue = plain_->get(key);
    const auto* text = std::get_if<QString>(&*plainValue);
    if (!text) {
        co_return tl::unexpected(storeError(QStringLiteral("expected String but found %1")
                                                .arg(platform::preferenceKindName(*plainValue))));
    }
    const auto value = *text;
    const auto self = weak_from_this().lock();
    // Marked before the first suspension, so a second call for the same key sees it in
    // secretNeedsMove and returns success at once, without waiting for this move. The mark is
    // taken off after a failed write as well, or the key could not be moved later.
    moving_.insert(key);
    const auto written = co_await secure_->write(key, value);
    if (!written) {
        moving_.remove(key);
        co_return tl::unexpected(storeError(written.error()));
    }
    // A write that landed meanwhile wins over the moved value.
    if (!secrets_.contains(key)) {
        secrets_.insert(key, value);
    }
    // Removed only after the secure write has succeeded, so a failed write leaves the plain value
    // readable.
    const auto removed = co_await plain_->remove(key);
    moving_.remove(key);
    co_return fromPlatform(removed);
}

QCoro::Task<tl::expected<QString, AnyError>> PreferencesStore::keepCopy(QString suffix) {
    const auto kept = co_await plain_->keepCopy(std::move(suffix));
    if (!kept) {
        co_return tl::unexpected(storeError(kept.error()));
    }
    // Also replaced by an empty path when there was nothing to copy; a failed copy keeps the
    // earlier path.
    lastKeptCopy_ = *kept;
    co_return *kept;
}

}  // namespace velqor
