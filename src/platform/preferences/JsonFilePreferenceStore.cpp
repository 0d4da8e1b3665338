/*
 * Keeps the preferences in a map that mirrors one JSON file. Loading fills the map, and lookups
 * are answered from it without touching the disk. A change is made on a copy of the map, the copy
 * is written out whole, and only a successful write makes it the current map, so memory does not
 * run ahead of the file. Changes are refused until a first load has succeeded, since writing from
 * a map not yet filled would drop what the file holds.
 */
#include "platform/preferences/JsonFilePreferenceStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/files/AtomicFile.h"
#include "platform/json/BoundedJson.h"

namespace velqor::platform {

namespace {

using Json = nlohmann::json;

// Goes by the length, so a text with a zero character inside is kept whole.
QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStd(const QString& text) {
    return text.toStdString();
}

// The stored value of one JSON value, or none for a kind the store does not keep.
std::optional<PreferenceValue> fromJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean:
            return PreferenceValue(value.get<bool>());
        case Json::value_t::number_integer:
            return PreferenceValue(static_cast<qint64>(value.get<std::int64_t>()));
        // nlohmann/json reads an integer without a minus sign as unsigned, so 5 comes here and -5
        // goes to the case above.
        case Json::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            // The cast below would turn a number past 9223372036854775807 into a wrong one, so
            // such a number counts as not kept.
            if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            return PreferenceValue(static_cast<qint64>(number));
        }
        case Json::value_t::number_float:
            return PreferenceValue(value.get<double>());
        case Json::value_t::string:
            return PreferenceValue(fromStd(value.get<std::string>()));
        case Json::value_t::array: {
            QStringList list;
            for (const auto& element : value) {
                // One element that is not a text drops the whole list: ["a", 1] gives none, not a
                // shortened list.
                if (!element.is_string()) {
                    return std::nullopt;
                }
                list.append(fromStd(element.get<std::string>()));
            }
            return PreferenceValue(list);
        }
        // Null and nested objects end here.
        default:
            return std::nullopt;
    }
}

// The reverse of fromJson, with the branch chosen at compile time. The last branch takes whatever
// the others leave, which is QStringList; a new kind in PreferenceValue needs a branch before it.
Json toJson(const PreferenceValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) {
                return Json(v);
            } else if constexpr (std::is_same_v<V, qint64>) {
                return Json(static_cast<std::int64_t>(v));
            } else if constexpr (std::is_same_v<V, double>) {
                return Json(v);
            } else if constexpr (std::is_same_v<V, QString>) {
                return Json(toStd(v));
            } else {
                auto array = Json::array();
                for (const auto& element : v) {
                    array.push_back(toStd(element));
                }
                return array;
            }
        },
        value);
}

const QString kNotOpened = QStringLiteral("the preference store is not open");

// The preferences' directory, made when missing and kept for the owner only.
bool ensureOwnDirectory(const QString& directory) {
    if (!QDir().mkpath(directory)) {
        return false;
    }
    // The execute bit is what lets the owner reach the files inside a directory.
    QFile::setPermissions(directory,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// "<path>.corrupt-<time>", not yet taken: every set-aside file is kept.
QString corruptCopyName(const QString& path) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = path + QStringLiteral(".corrupt-") + stamp;
    // The stamp counts whole seconds, so a second file set aside within the same second gets "-2"
    // at its end and a third gets "-3".
    for (int n = 2; QFileInfo::exists(name); ++n) {
        name = path + QStringLiteral(".corrupt-%1-%2").arg(stamp).arg(n);
    }
    return name;
}

}  // namespace

JsonFilePreferenceStore::JsonFilePreferenceStore(QString path) : path_(std::move(path)) {}

QString JsonFilePreferenceStore::defaultPath() {
    const auto configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset.
    const auto base =
        configHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : configHome;
    return base + QStringLiteral("/Velqor/preferences.json");
}

QCoro::Task<tl::expected<QStringList, QString>> JsonFilePreferenceStore::open() {
    co_return load();
}

tl::expected<QStringList, QString> JsonFilePreferenceStore::load() {
    QStringList notes;
    // A repeated open starts afresh: neither earlier values nor an earlier set-aside path carry
    // over.
    values_.clear();
    setAside_.clear();
    for (const auto& removed : AtomicFile::removeLeftovers(path_)) {
        notes.append(QStringLiteral("removed [%1], left by a write cut short").arg(removed));
    }
    QFile file(path_);
    // No file is the normal first start: the store opens empty, and the first change that is
    // persisted creates the file.
    if (!file.exists()) {
        opened_ = true;
        return notes;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return tl::unexpected(
            QStringLiteral("could not read [%1]: %2").arg(path_, file.errorString()));
    }
    const auto bytes = file.readAll();
    file.close();
    // Older versions wrote it readable by everyone.
    QFile::setPermissions(path_, AtomicFile::kOwnerOnly);
    // A file of nothing but white space counts as empty, not as corrupt, so no copy of it is set
    // aside.
    if (bytes.trimmed().isEmpty()) {
        opened_ = true;
        return notes;
    }

    auto document = BoundedJson::parse(std::string_view(bytes.constData(), bytes.size()));
    if (!document || !document->is_object()) {
        // Keep the unreadable file for whoever wants to look at it, and start
        // empty rather than refuse to start at all. Each one is kept under
        // its own name.
        const QString reason =
            document
                ? QStringLiteral("a JSON %1, not an object").arg(BoundedJson::typeName(*document))
                : document.error();
        const auto kept = corruptCopyName(path_);
        // Renaming leaves path_ free, so a later write creates a new file there and does not
        // replace the unreadable one. The kept path is remembered only when the rename worked.
        const bool moved = QFile::rename(path_, kept);
        if (moved) {
            setAside_ = kept;
        }
        notes.append(moved ? QStringLiteral("[%1] is not a JSON object (%2); kept it as [%3] and "
                                            "started empty")
                                 .arg(path_, reason, kept)
                           : QStringLiteral("[%1] is not a JSON object (%2); started empty")
                                 .arg(path_, reason));
        opened_ = true;
        return notes;
    }

    // A value that cannot be kept costs only its own key. That key is then missing from the map,
    // so the next change writes the file without it.
    for (auto it = document->begin(); it != document->end(); ++it) {
        const auto key = fromStd(it.key());
        if (auto value = fromJson(it.value())) {
            values_.insert(key, std::move(*value));
        } else {
            notes.append(
                QStringLiteral("skipped [%1]: a value of a kind the store does not keep").arg(key));
        }
    }
    opened_ = true;
    return notes;
}

std::optional<PreferenceValue> JsonFilePreferenceStore::get(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

// In ascending order, as QMap keeps its keys.
QStringList JsonFilePreferenceStore::keys() const {
    return values_.keys();
}

QCoro::Task<PreferenceStore::Result> JsonFilePreferenceStore::set(QString key,
                                                                  PreferenceValue value) {
    if (!opened_) {
        co_return tl::unexpected(kNotOpened);
    }
    // JSON has no infinity or NaN. nlohmann/json would write either as null, which fromJson does
    // not keep, so the key would be gone after the next load.
    if (const auto* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
        co_return tl::unexpected(QStringLiteral("a real that is not finite cannot be stored"));
    }
    // QMap shares its data between copies, so the entries are duplicated only at the insert.
    auto next = values_;
    next.insert(key, std::move(value));
    auto result = persist(next);
    if (result) {
        values_ = std::move(next);
    }
    co_return result;
}

QCoro::Task<PreferenceStore::Result> JsonFilePreferenceStore::remove(QString key) {
    if (!opened_) {
        co_return tl::unexpected(kNotOpened);
    }
    // Nothing would change, so the file is not rewritten.
    if (!values_.contains(key)) {
        co_return Result{};
    }
    auto next = values_;
    next.remove(key);
    auto result = persist(next);
    if (result) {
        values_ = std::move(next);
    }
    co_return result;
}

QCoro::Task<PreferenceStore::Result> JsonFilePreferenceStore::clear() {
    if (!opened_) {
        co_return tl::unexpected(kNotOpened);
    }
    // Writes an empty object and leaves the file in place; the map is emptied only after that
    // worked.
    auto result = persist({});
    if (result) {
        values_.clear();
    }
    co_return result;
}

// Copies the bytes of the file, not the map, so values skipped at loading are in the copy too, and
// the store need not be open. With the suffix "old", preferences.json is copied to
// preferences.json.old.
QCoro::Task<tl::expected<QString, QString>> JsonFilePreferenceStore::keepCopy(QString suffix) {
    QFile file(path_);
    if (!file.exists()) {
        co_return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        co_return tl::unexpected(
            QStringLiteral("could not read [%1]: %2").arg(path_, file.errorString()));
    }
    const auto bytes = file.readAll();
    const QString copy = path_ + QLatin1Char('.') + suffix;
    if (auto written = AtomicFile::write(copy, bytes); !written) {
        co_return tl::unexpected(written.error());
    }
    co_return copy;
}

// Writes the map it is given and leaves values_ alone, which lets the callers try a change before
// they adopt it.
PreferenceStore::Result JsonFilePreferenceStore::persist(
    const QMap<QString, PreferenceValue>& values) const {
    const auto dir = QFileInfo(path_).absolutePath();
    if (!ensureOwnDirectory(dir)) {
        return tl::unexpected(QStringLiteral("could not create [%1]").arg(dir));
    }
    auto document = Json::object();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        document[toStd(it.key())] = toJson(it.value());
    }
    // Text that is not valid UTF-8 gets replacement characters: the default handler of dump would
    // throw, and this store answers errors instead of throwing.
    const auto text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    return AtomicFile::write(path_, QByteArray::fromStdString(text));
}

}  // namespace velqor::platform
