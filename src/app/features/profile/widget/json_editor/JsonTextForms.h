#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velqor {

// The ways the editor writes a document or a value as text, and reads a
// typed number back.
class JsonTextForms {
  public:
    // The text view's form: two spaces per level, a nested container
    // starting with its own indentation after its key, scalar list elements
    // on their own lines.
    static std::string stringify(const nlohmann::ordered_json& value, int depth = 0,
                                 bool last = true);

    // Standard JSON with one space per level (what "Copy" puts on the
    // clipboard).
    static std::string copyForm(const nlohmann::ordered_json& value);

    // "{key: value, ...}", "[a, b]", texts without quotation marks; writing
    // stops once more than `limit` characters are written (0: no limit).
    static QString plain(const nlohmann::ordered_json& value, qsizetype limit = 0);

    // What a value field shows for a scalar: a text as it is, "null",
    // "true"/"false", the number's decimal form.
    static QString shown(const nlohmann::ordered_json& value);

    // `text` read as a finite number: an optionally signed decimal integer,
    // a 0x hexadecimal integer, or a decimal real with optional fraction and
    // exponent; none for anything else.
    static std::optional<nlohmann::ordered_json> number(const QString& text);

    // A JSON string literal of `text` (invalid UTF-8 replaced).
    static std::string literal(const std::string& text);
};

}  // namespace velqor
