#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <tl/expected.hpp>

namespace velqor {

// A service notice as the account service publishes it.
struct AppNotice {
    QString id;
    QString message;
    QString messageFa;
    // "info", "warning" or "error", as the service sent it.
    QString severity = QStringLiteral("info");
    // Empty for none.
    QString url;

    // The notice in `json`, read key by key in the order of the fields:
    // none for null, or when "id" or "message" is missing or null or the
    // message is empty; "messageFa" and "url" default to empty texts,
    // "severity" to "info". A present, non-null value that is not a text
    // fails the read (and with it the answer that carries the notice), as
    // does a `json` that is neither null nor an object.
    static tl::expected<std::optional<AppNotice>, QString> fromJson(
        const nlohmann::ordered_json& json);

    // 64 lower-case hex digits: SHA-256 of the UTF-8 of message, messageFa,
    // severity and url joined by U+0000. The id is not part of it, so a
    // notice published again under a new id stays dismissed.
    QString contentHash() const;

    // The Persian text for "fa" when there is one, else the message.
    QString messageFor(const QString& languageCode) const {
        if (languageCode == QStringLiteral("fa") && !messageFa.isEmpty()) {
            return messageFa;
        }
        return message;
    }

    friend bool operator==(const AppNotice&, const AppNotice&) = default;
};

}  // namespace velqor
