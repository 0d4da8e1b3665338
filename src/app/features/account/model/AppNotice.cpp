/*
 * Reads a service notice out of parsed JSON and derives a hash from its content. The reader has
 * three outcomes: an error text for a value of the wrong type, an empty optional when there is no
 * notice to show, and a filled notice. Each text field goes through one helper that keeps "absent"
 * apart from "wrong type", so the caller can treat the first as normal and the second as a
 * failure.
 */
#include "features/account/model/AppNotice.h"

#include <QCryptographicHash>

#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

using Json = nlohmann::ordered_json;

// The text under `key`: none when missing or null, an error when it is
// something else than a text.
tl::expected<std::optional<QString>, QString> noticeText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::optional<QString>{};
    }
    if (!it->is_string()) {
        return tl::unexpected(QStringLiteral("notice [%1] is of type [%2], not a text")
                                  .arg(QLatin1String(key), platform::BoundedJson::typeName(*it)));
    }
    return std::optional<QString>{QString::fromStdString(it->get_ref<const std::string&>())};
}

}  // namespace

tl::expected<std::optional<AppNotice>, QString> AppNotice::fromJson(const Json& json) {
    if (json.is_null()) {
        return std::nullopt;
    }
    if (!json.is_object()) {
        return tl::unexpected(QStringLiteral("notice is of type [%1], not an object")
                                  .arg(platform::BoundedJson::typeName(json)));
    }
    // Both are read (and must be texts when present) before either decides
    // that there is no notice.
    const auto id = noticeText(json, "id");
    if (!id) {
        return tl::unexpected(id.error());
    }
    const auto message = noticeText(json, "message");
    if (!message) {
        return tl::unexpected(message.error());
    }
    // By here both reads have succeeded, so the inner optionals are what is tested. An empty id
    // still counts as present; an empty message does not.
    if (!*id || !*message || (*message)->isEmpty()) {
        return std::nullopt;
    }
    AppNotice notice;
    notice.id = **id;
    notice.message = **message;
    for (const auto& [key, field] :
         {std::pair{"messageFa", &AppNotice::messageFa},
          std::pair{"severity", &AppNotice::severity}, std::pair{"url", &AppNotice::url}}) {
        const auto value = noticeText(json, key);
        if (!value) {
            return tl::unexpected(value.error());
        }
        // An absent or null key leaves the field's default, so "severity" stays "info"; an empty
        // text that is present does replace it.
        if (*value) {
            notice.*field = **value;
        }
    }
    return notice;
}

QString AppNotice::contentHash() const {
    QByteArray joined = message.toUtf8();
    for (const QString* part : {&messageFa, &severity, &url}) {
        // The separator keeps the field borders in the hash: without it, message "ab" with no
        // messageFa and message "a" with messageFa "b" would hash alike.
        joined.append('\0');
        joined.append(part->toUtf8());
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(joined, QCryptographicHash::Sha256).toHex());
}

}  // namespace velqor
