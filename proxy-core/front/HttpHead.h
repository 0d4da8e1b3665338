#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "front/HttpBodyFraming.h"

namespace velqor::proxycore {

// The head of an HTTP/1.x message split into its start line and fields,
// as views into the text it was read from. Strict: lines end in CRLF, no
// folded lines, no space before a field's colon.
struct HttpHead {
    std::string_view startLine;
    std::vector<std::pair<std::string_view, std::string_view>> fields;  // name, trimmed value

    // Where the head at the front of `bytes` ends (after its blank line),
    // or none while it has not ended.
    static std::optional<std::size_t> endOf(std::string_view bytes);

    // `head`: up to and with its blank line. None when malformed.
    static std::optional<HttpHead> parse(std::string_view head);

    bool has(std::string_view name) const;
    // Whether a comma-separated field `name` lists `token` (any case).
    bool lists(std::string_view name, std::string_view token) const;

    // The body that follows, from Transfer-Encoding and Content-Length;
    // none when they contradict each other or cannot be read. A request's
    // unknown coding cannot be framed (none); a response's runs until close.
    std::optional<HttpBodyFraming> bodyFraming(bool response) const;

    static bool sameName(std::string_view a, std::string_view b);
};

}  // namespace velqor::proxycore
