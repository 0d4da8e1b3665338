/*
 * Turns the text of a DNS server's address into a host and a port by peeling it from the left:
 * scheme, path check, host and port, then the checks on both. Each failed step returns through one
 * helper that fills in the error text, so a caller gets either a complete value or nothing.
 */
#include "front/DnsUpstream.h"

#include <algorithm>
#include <cctype>

namespace velqor::proxycore {

namespace {

// A null `error` is allowed: the text is then dropped and the result is still empty.
std::optional<DnsUpstream> refuse(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
    return std::nullopt;
}

// The cast is needed because std::isalnum is undefined for a negative char; ':' is let in for
// IPv6.
bool hostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
           c == ':';
}

}  // namespace

std::optional<DnsUpstream> DnsUpstream::parse(const std::string& address, std::string* error) {
    const std::string why = "remote-dns-address \"" + address + "\": ";
    std::string rest = address;
    if (const auto scheme = rest.find("://"); scheme != std::string::npos) {
        const std::string name = rest.substr(0, scheme);
        if (name != "tcp" && name != "udp") {
            return refuse(error, why + name +
                                     ":// is not supported in VPN mode (use tcp://, udp:// or "
                                     "a plain address)");
        }
        rest = rest.substr(scheme + 3);
    }
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        return refuse(error, why + "an address has no path");
    }
    DnsUpstream upstream;
    std::string port;
    bool portGiven = false;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos) {
            return refuse(error, why + "unclosed [");
        }
        upstream.host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return refuse(error, why + "unexpected text after ]");
            }
            port = after.substr(1);
            portGiven = true;
        }
    } else if (std::count(rest.begin(), rest.end(), ':') == 1) {
        const auto colon = rest.find(':');
        upstream.host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        portGiven = true;
    } else {
        upstream.host = rest;  // a name, an IPv4 address or a bare IPv6 address
    }
    if (upstream.host.empty() || upstream.host == "local" ||
        !std::all_of(upstream.host.begin(), upstream.host.end(), hostCharacter)) {
        return refuse(error, why + "not a DNS server's address");
    }
    if (portGiven) {
        // Five digits at most keep std::stoi from overflowing; "99999" still gets through and is
        // refused by the range check, as is the 0 that stands for bad text.
        const bool digits =
            !port.empty() && port.size() <= 5 &&
            std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        const int value = digits ? std::stoi(port) : 0;
        if (value < 1 || value > 65535) {
            return refuse(error, why + "not a port: " + port);
        }
        upstream.port = value;
    }
    return upstream;
}

}  // namespace velqor::proxycore
