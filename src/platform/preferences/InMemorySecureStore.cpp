/*
 * Answers reads, writes and removals from one hash in memory, so no operation has to wait. The
 * hash starts empty, with given texts, or with texts parsed from an environment variable. A seed
 * that fails a check gives an empty hash and a warning, not an error.
 */
#include "platform/preferences/InMemorySecureStore.h"

#include <QtGlobal>

#include "platform/json/BoundedJson.h"

namespace velqor::platform {

InMemorySecureStore::InMemorySecureStore(QHash<QString, QString> initial)
    : values_(std::move(initial)) {}

QHash<QString, QString> InMemorySecureStore::seedFromEnvironment() {
    if (!qEnvironmentVariableIsSet(seedVariable)) {
        return {};
    }
    const QByteArray text = qgetenv(seedVariable);
    // Checked before parsing, so an oversized text costs no parse; exactly 65536 bytes still pass.
    if (text.size() > maxSeedBytes) {
        qWarning("%s is longer than %lld bytes; the secure store starts empty", seedVariable,
                 static_cast<long long>(maxSeedBytes));
        return {};
    }
    // An object of texts: nothing nests deeper than one level.
    const auto parsed = BoundedJson::parse(std::string_view(text.constData(), text.size()), 1);
    if (!parsed || !parsed->is_object()) {
        qWarning("%s is not a JSON object of texts; the secure store starts empty", seedVariable);
        return {};
    }
    QHash<QString, QString> seed;
    for (const auto& [key, value] : parsed->items()) {
        // Members of other kinds are dropped one by one: {"a":"x","b":1} seeds only "a".
        if (value.is_string()) {
            seed.insert(QString::fromStdString(key),
                        QString::fromStdString(value.get<std::string>()));
        }
    }
    return seed;
}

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
