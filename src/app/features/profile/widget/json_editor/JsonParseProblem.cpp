/*
 * Turns JSON text that was refused into one line saying where and why. describe() checks the
 * nesting depth first, then runs the library's event parser with a ProblemReader that stores the
 * first error, converts the byte position to line and column, and shortens the message with
 * whatIsWrong().
 */
#include "features/profile/widget/json_editor/JsonParseProblem.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/BoundedJson.h"

namespace velqor {

namespace {

// Reads without building anything and keeps the first refusal.
class ProblemReader {
  public:
    // Returning true from each value and container event tells the parser to go on, so that only a
    // real error stops it.
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(nlohmann::json::number_integer_t) { return true; }
    bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
    bool number_float(nlohmann::json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& error) {
        failed = true;
        byte = position;
        message = error.what();
        // False ends the parse, which keeps this first error from being overwritten.
        return false;
    }

    bool failed = false;
    std::size_t byte = 0;
    std::string message;
};

// The library's message without its prefix, its context and the token it
// last read: "unexpected end of input; expected ':'".
std::string whatIsWrong(std::string message) {
    // For example, "... while parsing object key - invalid literal; last read: '{x'; expected
    // string literal" becomes "invalid literal; expected string literal".
    const std::string marker = " - ";
    if (const auto at = message.find(marker); at != std::string::npos) {
        message.erase(0, at + marker.size());
    } else if (const auto colon = message.find(": "); colon != std::string::npos) {
        message.erase(0, colon + 2);
    }
    const std::string lastRead = "; last read: '";
    if (const auto at = message.find(lastRead); at != std::string::npos) {
        // Searched from the end, because the quoted token may itself contain these characters.
        const auto expected = message.rfind("'; expected");
        if (expected != std::string::npos && expected >= at + lastRead.size() - 1) {
            message.erase(at, expected + 1 - at);
        } else {
            // Nothing expected is named after the token, so the rest of the message goes.
            message.erase(at);
        }
    }
    return message;
}

}  // namespace

QString JsonParseProblem::describe(std::string_view text) {
    // Checked first, because text nested too deep can still be valid JSON, and the reader below
    // would then find nothing to report.
    if (platform::BoundedJson::nestingDepth(text) > platform::BoundedJson::kMaxDepth) {
        return QStringLiteral("Nested deeper than %1 levels").arg(platform::BoundedJson::kMaxDepth);
    }
    ProblemReader reader;
    try {
        nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const nlohmann::json::exception& error) {
        reader.failed = true;
        reader.message = error.what();
        reader.byte = 0;
    }
    if (!reader.failed) {
        return {};
    }
    // The library counts the byte it stopped at from 1; lines and columns
    // here count characters from 1.
    const std::size_t stop = std::min(reader.byte == 0 ? 0 : reader.byte - 1, text.size());
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < stop; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            // UTF-8 continuation bytes (10xxxxxx) are passed over, so a two-byte "é" advances the
            // column by one.
            ++column;
        }
    }
    // The message is filled in last, so a "%1" inside it is not taken for a place marker.
    return QStringLiteral("Line %1, column %2: %3")
        .arg(line)
        .arg(column)
        .arg(QString::fromStdString(whatIsWrong(reader.message)));
}

}  // namespace velqor
