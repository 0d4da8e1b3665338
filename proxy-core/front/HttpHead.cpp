/*
 * Splits an HTTP/1.x head into its fields and works out from them how the body after it is
 * delimited. endOf gives the length of the text that parse takes, and the queries then go over the
 * fields parse collected. The views point into the caller's text, so that text must stay alive and
 * unmoved while the HttpHead is used. A malformed head gives no result instead of a repaired one.
 */
#include "front/HttpHead.h"

#include <cctype>
#include <cstdint>

namespace velqor::proxycore {

namespace {

bool isTokenChar(char c) {
    // The cast matters: the cctype functions are undefined for negative values, which a plain char
    // above 0x7F can be.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0) {
        return true;
    }
    switch (c) {
        case '!':
        case '#':
        case '$':
        case '%':
        case '&':
        case '\'':
        case '*':
        case '+':
        case '-':
        case '.':
        case '^':
        case '_':
        case '`':
        case '|':
        case '~':
            return true;
        default:
            return false;
    }
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Calls `each` with every trimmed, non-empty element of a comma list.
template <typename Each>
void forEachListed(std::string_view value, Each each) {
    while (!value.empty()) {
        const auto comma = value.find(',');
        const auto element = trimmed(value.substr(0, comma));
        if (!element.empty()) {
            each(element);
        }
        // This must leave before the comma is removed: npos + 1 wraps to 0, so nothing would be
        // removed and the loop would not end.
        if (comma == std::string_view::npos) {
            break;
        }
        value.remove_prefix(comma + 1);
    }
}

}  // namespace

bool HttpHead::sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::size_t> HttpHead::endOf(std::string_view bytes) {
    // In "GET / HTTP/1.1\r\n\r\n" the match is at 14, so the head is 18 bytes long.
    const auto end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return end + 4;
}

std::optional<HttpHead> HttpHead::parse(std::string_view head) {
    HttpHead parsed;
    bool first = true;
    while (!head.empty()) {
        const auto end = head.find("\r\n");
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const auto line = head.substr(0, end);
        head.remove_prefix(end + 2);
        if (line.empty()) {
            break;  // the blank line
        }
        // The line was cut at the first CRLF, so a CR or LF still in it stands alone, and another
        // reader might take it for a line end.
        for (const char c : line) {
            if (c == '\r' || c == '\n' || c == '\0') {
                return std::nullopt;
            }
        }
        if (first) {
            parsed.startLine = line;
            first = false;
            continue;
        }
        if (line.front() == ' ' || line.front() == '\t') {
            return std::nullopt;  // a folded line
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            return std::nullopt;
        }
        const auto name = line.substr(0, colon);
        for (const char c : name) {
            if (!isTokenChar(c)) {
                return std::nullopt;
            }
        }
        // Repeated fields stay separate entries in their order, which is why the queries below go
        // through the whole list instead of stopping at the first match.
        parsed.fields.emplace_back(name, trimmed(line.substr(colon + 1)));
    }
    // Reached with no start line when the text is empty or opens with a blank line.
    if (first) {
        return std::nullopt;
    }
    return parsed;
}

bool HttpHead::has(std::string_view name) const {
    for (const auto& [field, value] : fields) {
        if (sameName(field, name)) {
            return true;
        }
    }
    return false;
}

bool HttpHead::lists(std::string_view name, std::string_view token) const {
    bool found = false;
    for (const auto& [field, value] : fields) {
        if (sameName(field, name)) {
            forEachListed(value, [&](std::string_view element) {
                found = found || sameName(element, token);
            });
        }
    }
    return found;
}

// Both fields are gathered over the whole head before anything is decided, since they may come in
// either order and more than once. Only fields are looked at: a response that has no body because
// of its status or a HEAD request must be settled by the caller.
std::optional<HttpBodyFraming> HttpHead::bodyFraming(bool response) const {
    bool coded = false;
    std::string_view lastCoding;
    std::optional<std::uint64_t> length;
    bool badLength = false;
    for (const auto& [field, value] : fields) {
        if (sameName(field, "Transfer-Encoding")) {
            coded = true;
            // The last coding listed counts, across repeated fields too: "gzip, chunked" is framed
            // by chunks, "chunked, gzip" is not.
            forEachListed(value, [&](std::string_view element) { lastCoding = element; });
        } else if (sameName(field, "Content-Length")) {
            forEachListed(value, [&](std::string_view element) {
                // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits.
                // Longer numbers are refused even when they only have leading zeros.
                if (element.size() > 18 ||
                    element.find_first_not_of("0123456789") != std::string_view::npos) {
                    badLength = true;
                    return;
                }
                std::uint64_t number = 0;
                for (const char c : element) {
                    number = number * 10 + static_cast<std::uint64_t>(c - '0');
                }
                // Repeats are accepted when they agree: "5, 5" is a length of 5, while "5, 6"
                // makes the message unreadable.
                if (length && *length != number) {
                    badLength = true;
                }
                length = number;
            });
            // An empty value has no element to visit, so the checks above would miss it and the
            // field would count as absent.
            if (trimmed(value).empty()) {
                badLength = true;
            }
        }
    }
    if (coded) {
        if (length || badLength) {
            return std::nullopt;  // both: the message could be read two ways
        }
        if (sameName(lastCoding, "chunked")) {
            return HttpBodyFraming::chunked();
        }
        // A request cannot use the end of the stream as its end, since its sender still waits for
        // the answer on that connection.
        return response ? std::optional(HttpBodyFraming::untilClose()) : std::nullopt;
    }
    if (badLength) {
        return std::nullopt;
    }
    if (length) {
        return HttpBodyFraming::ofLength(*length);
    }
    return response ? HttpBodyFraming::untilClose() : HttpBodyFraming::none();
}

}  // namespace velqor::proxycore
