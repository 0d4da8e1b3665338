/*
 * Parses JSON text with a limit on nesting and reports syntax refusals by position; it also
 * supplies short quotes and type names. Both parse methods go through `parseWithLimit`, which
 * measures the depth first, then lets `PositionedReader` pass the parser's events to nlohmann's
 * document builder. Refused input comes back as error text, not as an exception of the library.
 */
#include "platform/json/BoundedJson.h"
#include "platform/json/JsonNesting.h"

namespace velqor::platform {

namespace {

// Line and column (both from 1) of the byte at `offset`.
std::pair<qsizetype, qsizetype> lineAndColumn(std::string_view text, std::size_t offset) {
    qsizetype line = 1;
    qsizetype column = 1;
    const auto end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// Builds the document like nlohmann's own reader, but takes note of where
// reading stopped instead of throwing: every refusal (a syntax error, a
// number beyond the double range, a lone surrogate, bytes that are no UTF-8)
// then has a position.
template <class Json>
class PositionedReader {
  public:
    // `false` keeps the builder from throwing on errors; `result` is filled in place and must
    // outlive the reader.
    explicit PositionedReader(Json& result) : dom_(result, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(typename Json::number_integer_t value) {
        return dom_.number_integer(value);
    }
    bool number_unsigned(typename Json::number_unsigned_t value) {
        return dom_.number_unsigned(value);
    }
    bool number_float(typename Json::number_float_t value, const typename Json::string_t& text) {
        return dom_.number_float(value, text);
    }
    bool string(typename Json::string_t& value) { return dom_.string(value); }
    bool binary(typename Json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t size) { return dom_.start_object(size); }
    bool key(typename Json::string_t& value) { return dom_.key(value); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t size) { return dom_.start_array(size); }
    bool end_array() { return dom_.end_array(); }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception&) {
        // The error is not passed on to the builder; returning false stops the parser, and the
        // position stays readable afterwards.
        position_ = position;
        return false;
    }

    std::size_t position() const { return position_; }

  private:
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t position_ = 0;
};

template <class Json>
tl::expected<Json, QString> parseWithLimit(std::string_view text, int maxDepth) {
    // Runs on the raw text before any value is built, so input nested too deeply is refused
    // without the cost of a document. A measured depth equal to `maxDepth` still passes.
    if (BoundedJson::nestingDepth(text, maxDepth) > maxDepth) {
        return tl::unexpected(QStringLiteral("JSON nested deeper than %1 levels").arg(maxDepth));
    }
    Json result;
    PositionedReader<Json> reader(result);
    bool read = false;
    try {
        read = Json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const nlohmann::json::exception&) {
        read = false;
    }
    if (!read) {
        // The library's own message quotes the last token read, which may be
        // anything the sender chose: say only where reading stopped.
        const auto position = reader.position() == 0 ? 0 : reader.position() - 1;
        // `position` is one less than the parser's count, which includes the offending byte: in
        // `{"a":x}` it stops at 6, giving offset 5 and column 6. A count of 0 means that no
        // position was reported; it is kept at 0 because the unsigned value would wrap round.
        const auto [line, column] = lineAndColumn(text, position);
        return tl::unexpected(
            QStringLiteral("not valid JSON at line %1, column %2").arg(line).arg(column));
    }
    return result;
}

template <class Json>
QString typeNameOf(const Json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object:
            return QStringLiteral("object");
        case nlohmann::json::value_t::array:
            return QStringLiteral("array");
        case nlohmann::json::value_t::string:
            return QStringLiteral("string");
        case nlohmann::json::value_t::boolean:
            return QStringLiteral("boolean");
        // The library's three kinds of number share one name, since JSON text knows only one.
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return QStringLiteral("number");
        case nlohmann::json::value_t::binary:
            return QStringLiteral("binary");
        case nlohmann::json::value_t::discarded:
            return QStringLiteral("discarded");
        // Leaves the switch for the return below it, so a name comes back on every path.
        case nlohmann::json::value_t::null:
            break;
    }
    return QStringLiteral("null");
}

}  // namespace

tl::expected<nlohmann::ordered_json, QString> BoundedJson::parseOrdered(std::string_view text,
                                                                        int maxDepth) {
    return parseWithLimit<nlohmann::ordered_json>(text, maxDepth);
}

tl::expected<nlohmann::json, QString> BoundedJson::parse(std::string_view text, int maxDepth) {
    return parseWithLimit<nlohmann::json>(text, maxDepth);
}

int BoundedJson::nestingDepth(std::string_view text, int stopAfter) {
    return platform::JsonNesting::depth(text, stopAfter);
}

QString BoundedJson::quoteShort(const QString& text, int limit) {
    if (text.size() <= limit) {
        return text;
    }
    // With limit 3, `abcde` becomes `abc…`: the ellipsis comes on top of the limit, which counts
    // UTF-16 units.
    auto cut = limit;
    // Never split a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut) + QChar(0x2026);
}

QString BoundedJson::typeName(const nlohmann::ordered_json& value) {
    return typeNameOf(value);
}

QString BoundedJson::typeName(const nlohmann::json& value) {
    return typeNameOf(value);
}

}  // namespace velqor::platform
