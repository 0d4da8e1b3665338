#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string_view>
#include <tl/expected.hpp>

namespace velqor::platform {

// Reads JSON text that comes from outside the process: files, pasted text,
// peers and servers. Nesting is limited before anything is built, so a
// hostile document can neither exhaust the stack of the recursive walks
// (copies, merges, comparisons) nor the memory of the reader. A failure is a
// short plain text that names the position and never quotes the input.
class BoundedJson {
  public:
    // The nesting limit shared by every reader of outside JSON.
    static constexpr int kMaxDepth = 512;

    static tl::expected<nlohmann::ordered_json, QString> parseOrdered(std::string_view text,
                                                                      int maxDepth = kMaxDepth);
    static tl::expected<nlohmann::json, QString> parse(std::string_view text,
                                                       int maxDepth = kMaxDepth);

    // The deepest nesting of objects and arrays in `text`, strings skipped;
    // counting stops once it passes `stopAfter`.
    static int nestingDepth(std::string_view text, int stopAfter = kMaxDepth);

    // `text` cut to at most `limit` characters, with "…" when it was longer:
    // the most of an outside value an error text may quote.
    static QString quoteShort(const QString& text, int limit = 64);

    // The JSON type of `value` as a word ("object", "array", "string",
    // "number", "boolean", "null").
    static QString typeName(const nlohmann::ordered_json& value);
    static QString typeName(const nlohmann::json& value);
};

}  // namespace velqor::platform
