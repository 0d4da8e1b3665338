#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velqor::proxycore {

// An IPv4 or IPv6 address with a port, as the kernel hands it over. An IPv6
// address that maps an IPv4 one (::ffff:a.b.c.d) reads as that IPv4 address.
struct SocketAddress {
    bool ipv6 = false;
    std::array<std::uint8_t, 16> bytes{};  // IPv4: the first four
    std::uint16_t port = 0;

    static std::optional<SocketAddress> from(const sockaddr_storage& address);
    // "192.0.2.1" or "2001:db8::1", without the port.
    std::string host() const;
    // "192.0.2.1:80" or "[2001:db8::1]:80".
    std::string text() const;
    // Fills `address` for connect(); its length.
    socklen_t into(sockaddr_storage& address) const;

    bool operator==(const SocketAddress&) const = default;
};

}  // namespace velqor::proxycore
