/*
 * Turns the backup into JSON text and back, and wraps that text for a file. Encoding builds the
 * lists, then the modes, then the whole document; decoding goes down the same levels and stops at
 * the first error, returned as text. A file holds the document as a string inside JSON, so reading
 * one takes two parses: fromFileBytes() recovers the text, which decode() then reads.
 */
#include "features/per_app_proxy/model/PerAppProxyBackupJson.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using platform::BoundedJson;

ordered_json namesJson(const QStringList& names) {
    auto array = ordered_json::array();
    for (const auto& name : names) {
        array.push_back(name.toStdString());
    }
    return array;
}

ordered_json modeJson(const PerAppProxyBackupMode& mode) {
    // ordered_json keeps the keys in the order they are added; plain json would sort them and put
    // deselected first.
    ordered_json object = ordered_json::object();
    object["selected"] = namesJson(mode.selected);
    object["deselected"] = namesJson(mode.deselected);
    return object;
}

// mode has to be an object, which readMode() checks before calling; modeKey serves the error texts
// alone.
tl::expected<QStringList, QString> readNames(const json& mode, const char* modeKey,
                                             const char* key) {
    QStringList names;
    const auto found = mode.find(key);
    if (found == mode.end() || found->is_null()) {
        return names;
    }
    if (!found->is_array()) {
        return tl::make_unexpected(QStringLiteral("\"%1\".\"%2\" is not a list").arg(modeKey, key));
    }
    for (const auto& element : *found) {
        if (!element.is_string()) {
            // The element's type only: it may be any size or depth.
            return tl::make_unexpected(
                QStringLiteral("\"%1\".\"%2\" holds a value that is not text but %3")
                    .arg(modeKey, key, BoundedJson::typeName(element)));
        }
        names << QString::fromStdString(element.get<std::string>());
    }
    return names;
}

tl::expected<PerAppProxyBackupMode, QString> readMode(const json& document, const char* key) {
    PerAppProxyBackupMode mode;
    const auto found = document.find(key);
    if (found == document.end() || found->is_null()) {
        return mode;
    }
    if (!found->is_object()) {
        return tl::make_unexpected(QStringLiteral("\"%1\" is not an object").arg(key));
    }
    auto selected = readNames(*found, key, "selected");
    if (!selected) {
        return tl::make_unexpected(selected.error());
    }
    auto deselected = readNames(*found, key, "deselected");
    if (!deselected) {
        return tl::make_unexpected(deselected.error());
    }
    mode.selected = std::move(*selected);
    mode.deselected = std::move(*deselected);
    return mode;
}

}  // namespace

QString PerAppProxyBackupJson::encode(const PerAppProxyBackup& backup) {
    ordered_json document = ordered_json::object();
    document["include"] = modeJson(backup.include);
    document["exclude"] = modeJson(backup.exclude);
    return QString::fromStdString(document.dump(2));
}

tl::expected<PerAppProxyBackup, QString> PerAppProxyBackupJson::decode(
    const QString& documentText) {
    const auto parsed = BoundedJson::parse(documentText.toStdString());
    if (!parsed) {
        return tl::make_unexpected(QStringLiteral("the backup is %1").arg(parsed.error()));
    }
    const json& document = *parsed;
    // Needed before the look-ups: find() on an array or a number gives end(), so without this
    // check such a text would decode as an empty backup.
    if (!document.is_object()) {
        return tl::make_unexpected(QStringLiteral("the backup is not a JSON object but %1")
                                       .arg(BoundedJson::typeName(document)));
    }
    // The modes are read in turn, so when both are wrong the error tells of include alone.
    auto include = readMode(document, "include");
    if (!include) {
        return tl::make_unexpected(include.error());
    }
    auto exclude = readMode(document, "exclude");
    if (!exclude) {
        return tl::make_unexpected(exclude.error());
    }
    return PerAppProxyBackup{std::move(*include), std::move(*exclude)};
}

QByteArray PerAppProxyBackupJson::toFileBytes(const QString& documentText) {
    // The parentheses matter: braces would make an array holding one string. dump() escapes quotes
    // and line breaks, so the indented document becomes a single line.
    const std::string encoded = json(documentText.toStdString()).dump();
    return QByteArray::fromStdString(encoded);
}

tl::expected<QString, QString> PerAppProxyBackupJson::fromFileBytes(const QByteArray& bytes) {
    const auto parsed = BoundedJson::parse(std::string_view(bytes.constData(), bytes.size()));
    if (!parsed) {
        return tl::make_unexpected(
            QStringLiteral("the file is not UTF-8 JSON (%1)").arg(parsed.error()));
    }
    const json& value = *parsed;
    if (!value.is_string()) {
        return tl::make_unexpected(
            QStringLiteral("the file does not hold the backup as one JSON string"));
    }
    // What the string says is not examined here: a file holding "abc" succeeds, and its text is
    // then refused by decode().
    return QString::fromStdString(value.get<std::string>());
}

}  // namespace velqor
