/*
 * Parses JSON text into ordered or plain values behind one shared template. The nesting is
 * measured on the raw text first, and the parser runs only if that passes. Failures come back in
 * the result's error, not as exceptions.
 */
#include "common/CoreJson.h"

#include <algorithm>

#include "platform/json/JsonNesting.h"

namespace velqor::proxycore {

namespace {

template <class Json>
CoreJson::Parsed<Json> parseBounded(std::string_view text) {
    CoreJson::Parsed<Json> parsed;
    // Depth 512 still passes and 513 is refused. The default stopAfter equals this limit; a lower
    // one could end the count before the limit is seen to be passed.
    if (CoreJson::nestingDepth(text) > CoreJson::kMaxDepth) {
        parsed.error = "nested deeper than " + std::to_string(CoreJson::kMaxDepth) + " levels";
        return parsed;
    }
    try {
        parsed.value = Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        parsed.value = Json();
        parsed.error = "not valid JSON at " + CoreJson::positionOf(text, e.byte);
    } catch (const std::exception&) {
        // Errors other than syntax end here, such as a number too large for a double, and carry no
        // position.
        parsed.value = Json();
        parsed.error = "not valid JSON";
    }
    return parsed;
}

}  // namespace

CoreJson::Parsed<nlohmann::ordered_json> CoreJson::parseOrdered(std::string_view text) {
    return parseBounded<nlohmann::ordered_json>(text);
}

CoreJson::Parsed<nlohmann::json> CoreJson::parse(std::string_view text) {
    return parseBounded<nlohmann::json>(text);
}

int CoreJson::nestingDepth(std::string_view text, int stopAfter) {
    return platform::JsonNesting::depth(text, stopAfter);
}

std::string CoreJson::positionOf(std::string_view text, std::size_t byte) {
    const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace velqor::proxycore
