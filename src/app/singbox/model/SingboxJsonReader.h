#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "core/model/OptionalRange.h"
#include "core/utils/EnumKeys.h"
#include "platform/json/BoundedJson.h"

namespace velqor {

// Strict reading of one JSON object of the options document: every getter
// takes a key of the object and either gives the value in its C++ form or
// throws `SingboxJsonReader::Error`, whose text names the key's path, the
// kind expected and the kind found (never a text value: the document carries
// secrets). The `fromJson` operations of the document types catch it and
// answer it as a value.
class SingboxJsonReader {
  public:
    class Error : public std::runtime_error {
      public:
        explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
        const QString& text() const { return text_; }

      private:
        QString text_;
    };

    // Reads `value`, which must be an object; `path` names it in errors ("" for the root).
    SingboxJsonReader(const nlohmann::ordered_json& value, QString path = {});

    // A JSON string.
    QString text(const char* key) const;
    // A JSON string, or none when the key is missing or null.
    std::optional<QString> optionalText(const char* key) const;
    // A JSON boolean.
    bool boolean(const char* key) const;
    // A JSON boolean, or `fallback` when the key is missing or null.
    bool booleanOr(const char* key, bool fallback) const;
    // Any JSON number, truncated toward zero; it must fit an int.
    int integer(const char* key) const;
    // Any JSON number of seconds, truncated to whole seconds.
    std::chrono::microseconds seconds(const char* key) const;
    // An array whose elements are all strings.
    QStringList textList(const char* key) const;
    // A range text ("10-30", "5", or "" for the unset range).
    OptionalRange range(const char* key) const;
    // A nested object.
    SingboxJsonReader object(const char* key) const;
    // An array of objects.
    std::vector<SingboxJsonReader> objectList(const char* key) const;

    // A string equal to one of the enumeration's key texts; a missing or null
    // value, or a text that matches none, fails naming the value and listing
    // the supported texts.
    template <KeyedEnum E>
    E enumeration(const char* key) const {
        const auto* value = find(key);
        if (!value || value->is_null()) {
            throw Error(QStringLiteral("%1 is missing; supported values: %2")
                            .arg(pathOf(key), supportedTexts(enumKeyList<E>())));
        }
        return enumerationOf<E>(key, *value);
    }

    // Like `enumeration`, but a missing or null value gives `fallback`.
    template <KeyedEnum E>
    E enumerationOr(const char* key, E fallback) const {
        const auto* value = find(key);
        if (!value || value->is_null()) {
            return fallback;
        }
        return enumerationOf<E>(key, *value);
    }

  private:
    const nlohmann::ordered_json* find(const char* key) const;
    const nlohmann::ordered_json& require(const char* key) const;
    QString pathOf(const char* key) const;
    [[noreturn]] void typeError(const char* key, const char* expected,
                                const nlohmann::ordered_json* found) const;
    static QString supportedTexts(const QStringList& texts);

    template <KeyedEnum E>
    E enumerationOf(const char* key, const nlohmann::ordered_json& value) const {
        if (!value.is_string()) {
            typeError(key, "string", &value);
        }
        const auto text = QString::fromStdString(value.get<std::string>());
        if (auto found = enumFromKey<E>(text)) {
            return *found;
        }
        throw Error(QStringLiteral("%1: \"%2\" is not one of the supported values: %3")
                        .arg(pathOf(key), platform::BoundedJson::quoteShort(text),
                             supportedTexts(enumKeyList<E>())));
    }

    const nlohmann::ordered_json* value_;
    QString path_;
};

}  // namespace velqor
