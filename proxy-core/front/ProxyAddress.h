#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velqor::proxycore {

// A destination as SOCKS5 and trojan write it: an IPv4 or IPv6 address or a
// domain name, and a port.
struct ProxyAddress {
    enum class Type : std::uint8_t { ipv4 = 1, domain = 3, ipv6 = 4 };

    Type type = Type::ipv4;
    std::string host;  // 4 or 16 address bytes, or the name (1 to 255 bytes)
    std::uint16_t port = 0;

    // `badName`: empty, or holding a control byte.
    enum class Read { complete, needMore, badType, badName };
    // Reads the type byte, the address and the port from the front of
    // `bytes`; on `complete`, `used` is how many bytes that took.
    static Read read(std::string_view bytes, ProxyAddress& into, std::size_t& used);

    // A host as a URL or a request line names it: IPv4 or IPv6 (without
    // brackets) literals become addresses, anything else a name; none when
    // empty, longer than a name may be, or holding a control byte.
    static std::optional<ProxyAddress> fromHost(std::string_view host, std::uint16_t port);

    // Type byte, address and port, as `read` takes them.
    void appendTo(std::string& out) const;
};

}  // namespace velqor::proxycore
