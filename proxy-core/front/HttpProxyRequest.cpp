/*
 * Reads the head of a request made to an HTTP proxy and yields a CONNECT tunnel, a head rewritten
 * for the origin server, or a status to refuse with. The refusal is set to 400 before any check,
 * so a plain early return refuses, and it becomes 0 only when the request is fully filled in. Both
 * request forms get their destination through authorityOf and setDestination. refusalText builds
 * the complete answer for a refusal status.
 */
#include "front/HttpProxyRequest.h"

#include <cctype>
#include <optional>

#include "front/HttpHead.h"

namespace velqor::proxycore {

namespace {

// The host is a view into the request's target, so it must be used while that text is alive.
struct Authority {
    std::string_view host;  // without brackets
    std::uint16_t port = 0;
};

// A colon is not among these, so an IPv6 address without brackets fails: "::1" splits at its last
// colon into host ":" and port "1", and that host is refused.
bool isHostChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0) {
        return true;
    }
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '%':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

// host[:port] or [v6][:port]; `needPort`: CONNECT names its port.
std::optional<Authority> authorityOf(std::string_view text, std::uint16_t defaultPort,
                                     bool needPort) {
    Authority authority;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        // "[2001:db8::1]:443" gives the host between the brackets and the port "443". After the
        // bracket only a colon or the end may follow.
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        authority.host = text.substr(1, close - 1);
        const auto rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return std::nullopt;
            }
            port = rest.substr(1);
        }
        for (const char c : authority.host) {
            if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.') {
                return std::nullopt;
            }
        }
    } else {
        const auto colon = text.rfind(':');
        authority.host = text.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = text.substr(colon + 1);
        }
        for (const char c : authority.host) {
            if (!isHostChar(c)) {
                return std::nullopt;
            }
        }
    }
    // A target such as ":80" gets here with an empty host.
    if (authority.host.empty() || authority.host.size() > 255) {
        return std::nullopt;
    }
    // A colon with nothing after it counts as no port: "example.com:" gets the default port in a
    // URL and is refused for CONNECT.
    if (port.empty()) {
        if (needPort) {
            return std::nullopt;
        }
        authority.port = defaultPort;
        return authority;
    }
    // Five digits reach at most 99999, which fits the sum below; the range is checked after it.
    // Leading zeros are accepted, so "00080" is 80.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    unsigned number = 0;
    for (const char c : port) {
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number == 0 || number > 65535) {
        return std::nullopt;
    }
    authority.port = static_cast<std::uint16_t>(number);
    return authority;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Leaves the request untouched when the host is not accepted. The authority comes out the same
// however the client wrote it: "Example.COM" and "example.com:80" in a URL both become
// "example.com:80". An IPv6 host appears there without its brackets.
bool setDestination(HttpProxyRequest& request, const Authority& authority) {
    const auto destination = ProxyAddress::fromHost(authority.host, authority.port);
    if (!destination) {
        return false;
    }
    request.destination = *destination;
    request.authority = lowered(authority.host) + ":" + std::to_string(authority.port);
    return true;
}

// Host is in this group because parse writes its own from the URL; copying the client's as well
// would send two. The other two fields concern the hop to the proxy and not the origin server.
bool isProxyField(std::string_view name) {
    return HttpHead::sameName(name, "Proxy-Connection") ||
           HttpHead::sameName(name, "Proxy-Authorization") || HttpHead::sameName(name, "Host");
}

}  // namespace

// A status not listed here gets the reason of 400. The zero length and the close tell the client
// that the answer is whole and no further one follows on this connection.
std::string HttpProxyRequest::refusalText(int status) {
    const char* reason = "Bad Request";
    switch (status) {
        case 431:
            reason = "Request Header Fields Too Large";
            break;
        case 501:
            reason = "Not Implemented";
            break;
        case 502:
            reason = "Bad Gateway";
            break;
        case 503:
            reason = "Service Unavailable";
            break;
        case 505:
            reason = "HTTP Version Not Supported";
            break;
        default:
            break;
    }
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

HttpProxyRequest HttpProxyRequest::parse(std::string_view text) {
    HttpProxyRequest request;
    request.refusal = 400;
    if (text.size() > maxHead) {
        request.refusal = 431;
        return request;
    }
    const auto head = HttpHead::parse(text);
    if (!head) {
        return request;
    }
    const auto line = head->startLine;
    const auto firstSpace = line.find(' ');
    // When there is no first space, npos + 1 wraps to 0 and this search is harmless; the check
    // below refuses the line anyway. That check wants exactly two single spaces, so a doubled
    // space fails as an empty target.
    const auto secondSpace = line.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || firstSpace == 0 ||
        secondSpace == std::string_view::npos || secondSpace == firstSpace + 1 ||
        line.find(' ', secondSpace + 1) != std::string_view::npos) {
        return request;
    }
    const auto method = line.substr(0, firstSpace);
    const auto target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const auto version = line.substr(secondSpace + 1);
    // Methods are case-sensitive, so "get" is refused instead of being corrected.
    for (const char c : method) {
        if (std::isupper(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_') {
            return request;
        }
    }
    // The target is copied into the forwarded start line, where a space or control byte would
    // change how that line is split. Bytes from 0x80 up pass.
    for (const char c : target) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            return request;
        }
    }
    // "HTTP/2.0" is answered with 505 because it is a version, "FTP/1.0" with 400 because it is
    // not. "HTTP/1.2" passes here and gets its 505 from the next check.
    if (version.size() != 8 || version.substr(0, 7) != "HTTP/1.") {
        request.refusal = version.rfind("HTTP/", 0) == 0 ? 505 : 400;
        return request;
    }
    if (version[7] != '0' && version[7] != '1') {
        request.refusal = 505;
        return request;
    }
    const bool http11 = version[7] == '1';
    // HTTP/1.1 connections persist unless the client says close, HTTP/1.0 ones close unless it
    // asks to keep them. Proxy-Connection is consulted only for 1.0.
    request.keepAlive = http11 ? !head->lists("Connection", "close")
                               : head->lists("Connection", "keep-alive") ||
                                     head->lists("Proxy-Connection", "keep-alive");

    if (method == "CONNECT") {
        // The default port 0 is never used, as a CONNECT target without a port is refused. The
        // tunnel returns before body framing and rewriting, because what follows is not read as
        // HTTP here.
        const auto authority = authorityOf(target, 0, true);
        if (!authority || !setDestination(request, *authority)) {
            return request;
        }
        request.tunnel = true;
        request.refusal = 0;
        return request;
    }

    // Absolute form: http://authority[/path][?query]
    constexpr std::string_view scheme = "http://";
    if (target.size() <= scheme.size() ||
        !HttpHead::sameName(target.substr(0, scheme.size()), scheme)) {
        return request;
    }
    auto rest = target.substr(scheme.size());
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        rest = rest.substr(0, hash);
    }
    const auto pathStart = rest.find_first_of("/?");
    const auto authorityText = rest.substr(0, pathStart);
    if (authorityText.find('@') != std::string_view::npos) {
        return request;  // credentials in the URL go to no server
    }
    const auto authority = authorityOf(authorityText, 80, false);
    if (!authority || !setDestination(request, *authority)) {
        return request;
    }
    std::string path(pathStart == std::string_view::npos ? std::string_view("/")
                                                         : rest.substr(pathStart));
    if (path.front() == '?') {
        path.insert(path.begin(), '/');
    }
    const auto body = head->bodyFraming(false);
    if (!body) {
        // With Transfer-Encoding alone, the framing failed on a coding that is not supported,
        // hence 501. With Content-Length involved, the message itself is bad.
        request.refusal =
            head->has("Transfer-Encoding") && !head->has("Content-Length") ? 501 : 400;
        return request;
    }
    request.body = *body;
    request.headOnly = method == "HEAD";
    request.upgrade = head->has("Upgrade") && head->lists("Connection", "upgrade");

    std::string forward;
    forward.reserve(text.size() + 16);
    forward.append(method);
    forward += ' ';
    forward += path;
    forward += ' ';
    forward.append(version);
    forward += "\r\nHost: ";
    forward.append(authorityText);
    forward += "\r\n";
    // The other fields keep their order. Content-Length and Transfer-Encoding must go along
    // unchanged, since the body is described to the server by them and to the caller by
    // request.body.
    for (const auto& [name, value] : head->fields) {
        if (isProxyField(name)) {
            continue;
        }
        forward.append(name);
        forward += ": ";
        forward.append(value);
        forward += "\r\n";
    }
    forward += "\r\n";
    request.forward = std::move(forward);
    request.refusal = 0;
    return request;
}

}  // namespace velqor::proxycore
