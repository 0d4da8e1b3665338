/*
 * Takes the preference store from version 0 to 1 by mapping old setting texts to their new
 * spelling, moving some keys to new names and dropping four that are no longer kept. migrate
 * awaits the changes one after another and returns at the first error, leaving the changes made so
 * far in the store. The map functions pass new spellings through unchanged, so text that is
 * already converted survives another run.
 */
#include "core/preferences/PreferencesVersion1Migration.h"

#include "core/logger/Logger.h"

namespace velqor {

namespace {

using Result = tl::expected<void, AnyError>;

const Logger& version1Logger() {
    return Logger::named(QStringLiteral("PreferencesVersion1Migration"));
}

bool isOneOf(const QString& text, std::initializer_list<const char*> values) {
    for (const char* value : values) {
        if (text == QLatin1String(value)) {
            return true;
        }
    }
    return false;
}

// The store's error about the value under `key`, naming the key (never the value).
AnyError aboutKey(AnyError error, const QString& key) {
    error.text = QStringLiteral("[%1] %2").arg(key, error.text);
    return error;
}

// Rewrites a text key in place.
QCoro::Task<Result> rewrite(std::shared_ptr<PreferencesStore> store, QString key,
                            QString (*map)(const QString&)) {
    const auto stored = store->getString(key);
    if (!stored) {
        co_return tl::unexpected(aboutKey(stored.error(), key));
    }
    // An absent key stays absent; no default is written for it.
    if (!*stored) {
        co_return Result{};
    }
    const auto next = map(**stored);
    version1Logger().debug(
        QStringLiteral("changing %1 from [%2] to [%3]").arg(key, **stored, next));
    // Written even when the mapping changed nothing, so "vpn" is stored again as "vpn".
    co_return co_await store->setString(key, next);
}

// Moves a text key to a new key, mapping its text.
QCoro::Task<Result> rename(std::shared_ptr<PreferencesStore> store, QString from, QString to,
                           QString (*map)(const QString&)) {
    const auto stored = store->getString(from);
    if (!stored) {
        co_return tl::unexpected(aboutKey(stored.error(), from));
    }
    if (!*stored) {
        co_return Result{};
    }
    // Mapped before anything is removed, while the old text is at hand. A value already under the
    // new key is replaced, but only when the old key exists.
    const auto next = map(**stored);
    version1Logger().debug(
        QStringLiteral("changing [%1] = [%2] to [%3] = [%4]").arg(from, **stored, to, next));
    if (auto removed = co_await store->remove(from); !removed) {
        co_return removed;
    }
    co_return co_await store->setString(to, next);
}

}  // namespace

// "tun" becomes "vpn"; text that is not recognised becomes "system-proxy". The comparison is
// exact, so "VPN" counts as unrecognised.
QString PreferencesVersion1Migration::mapServiceMode(const QString& stored) {
    if (isOneOf(stored, {"proxy", "system-proxy", "vpn"})) {
        return stored;
    }
    if (stored == QLatin1String("tun")) {
        return QStringLiteral("vpn");
    }
    return QStringLiteral("system-proxy");
}

// The old words translate as "enable" to "prefer_ipv4", "prefer" to "prefer_ipv6" and "only" to
// "ipv6_only". Anything else, such as "disable", ends as "ipv4_only".
QString PreferencesVersion1Migration::mapIpv6Mode(const QString& stored) {
    if (isOneOf(stored, {"ipv4_only", "prefer_ipv4", "prefer_ipv6", "ipv6_only"})) {
        return stored;
    }
    if (stored == QLatin1String("enable")) {
        return QStringLiteral("prefer_ipv4");
    }
    if (stored == QLatin1String("prefer")) {
        return QStringLiteral("prefer_ipv6");
    }
    if (stored == QLatin1String("only")) {
        return QStringLiteral("ipv6_only");
    }
    return QStringLiteral("ipv4_only");
}

// Differs from mapIpv6Mode in its fallback: unrecognised text gives an empty string, not a mode,
// and rename stores that under the new key.
QString PreferencesVersion1Migration::mapDomainStrategy(const QString& stored) {
    if (isOneOf(stored, {"ipv4_only", "prefer_ipv4", "prefer_ipv6", "ipv6_only"})) {
        return stored;
    }
    if (stored == QLatin1String("preferIpv6")) {
        return QStringLiteral("prefer_ipv6");
    }
    if (stored == QLatin1String("preferIpv4")) {
        return QStringLiteral("prefer_ipv4");
    }
    if (stored == QLatin1String("ipv4Only")) {
        return QStringLiteral("ipv4_only");
    }
    if (stored == QLatin1String("ipv6Only")) {
        return QStringLiteral("ipv6_only");
    }
    return QString();
}

QCoro::Task<tl::expected<void, AnyError>> PreferencesVersion1Migration::migrate() {
    // this-> is needed because the new variable's name already hides the accessor inside its own
    // initializer. The copy shares ownership for the whole coroutine.
    const auto store = this->store();

    if (auto r = co_await rewrite(store, QStringLiteral("service-mode"), &mapServiceMode); !r) {
        co_return r;
    }
    if (auto r = co_await rewrite(store, QStringLiteral("ipv6-mode"), &mapIpv6Mode); !r) {
        co_return r;
    }
    if (auto r = co_await rename(store, QStringLiteral("remote-domain-dns-strategy"),
                                 QStringLiteral("remote-dns-domain-strategy"), &mapDomainStrategy);
        !r) {
        co_return r;
    }
    if (auto r = co_await rename(store, QStringLiteral("direct-domain-dns-strategy"),
                                 QStringLiteral("direct-dns-domain-strategy"), &mapDomainStrategy);
        !r) {
        co_return r;
    }

    const auto port = store->getInt(QStringLiteral("localDns-port"));
    if (!port) {
        co_return tl::unexpected(aboutKey(port.error(), QStringLiteral("localDns-port")));
    }
    // Tests whether a number is stored, not whether it is nonzero: a port of 0 is moved as well.
    // The number is carried over unchanged, so this part does not go through rename, which handles
    // only text.
    if (*port) {
        version1Logger().debug(QStringLiteral("changing [localDns-port] to [direct-port]"));
        if (auto r = co_await store->remove(QStringLiteral("localDns-port")); !r) {
            co_return r;
        }
        if (auto r = co_await store->setInt(QStringLiteral("direct-port"), **port); !r) {
            co_return r;
        }
    }

    for (const auto* key :
         {"execute-config-as-is", "enable-tun", "set-system-proxy", "cron_profiles_update"}) {
        // No check for presence is needed, as removing an absent key succeeds. The stored kind
        // does not matter either, since the value is never read.
        if (auto r = co_await store->remove(QString::fromLatin1(key)); !r) {
            co_return r;
        }
    }
    co_return Result{};
}

}  // namespace velqor
