#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velqor::proxycore {

// Reads JSON text that reaches the core from outside (profile content and
// share links, the app's options, a look-up service's answer, its own files)
// with the nesting limit the app uses for every outside document. A deeper
// text is refused before anything is built: neither the parse nor the
// recursive walks after it (copies, comparisons, the configuration written
// back with dump) may then exhaust the stack of the thread that serves the
// call, which runs inside the app's process.
class CoreJson {
  public:
    static constexpr int kMaxDepth = 512;

    template <class Json>
    struct Parsed {
        Json value;
        // Empty when the text was read; otherwise why not, naming only the
        // position ("not valid JSON at line 1, column 5"): the parser's own
        // text quotes the input, which may hold credentials.
        std::string error;

        bool ok() const { return error.empty(); }
    };

    static Parsed<nlohmann::ordered_json> parseOrdered(std::string_view text);
    static Parsed<nlohmann::json> parse(std::string_view text);

    // The deepest nesting of objects and arrays in `text`, strings skipped;
    // counting stops once it passes `stopAfter`.
    static int nestingDepth(std::string_view text, int stopAfter = kMaxDepth);

    // "line L, column C" of the 1-based byte offset `byte` in `text`.
    static std::string positionOf(std::string_view text, std::size_t byte);
};

}  // namespace velqor::proxycore
