/*
 * Converts between the kernel's sockaddr_storage and the plain struct, and prints the latter.
 * Address bytes stay in network order throughout and are copied as they stand; only the port
 * changes, to host order in from and back in into.
 */
#include "front/SocketAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace velqor::proxycore {

std::optional<SocketAddress> SocketAddress::from(const sockaddr_storage& address) {
    SocketAddress out;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        // The other twelve bytes stay zero, which the defaulted == needs to find two equal IPv4
        // addresses equal.
        std::memcpy(out.bytes.data(), &v4.sin_addr, 4);
        out.port = ntohs(v4.sin_port);
        return out;
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        out.port = ntohs(v6.sin6_port);
        // A mapped address keeps its IPv4 part in the last four of its 16 bytes. `ipv6` stays
        // false, so into later writes it as AF_INET.
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            std::memcpy(out.bytes.data(), v6.sin6_addr.s6_addr + 12, 4);
            return out;
        }
        out.ipv6 = true;
        std::memcpy(out.bytes.data(), v6.sin6_addr.s6_addr, 16);
        return out;
    }
    return std::nullopt;
}

std::string SocketAddress::host() const {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(ipv6 ? AF_INET6 : AF_INET, bytes.data(), text, sizeof text);
    return text;
}

std::string SocketAddress::text() const {
    const std::string name = host();
    // The brackets keep the port's colon apart from those of the address.
    return (ipv6 ? "[" + name + "]" : name) + ":" + std::to_string(port);
}

socklen_t SocketAddress::into(sockaddr_storage& address) const {
    address = {};
    if (ipv6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(v6.sin6_addr.s6_addr, bytes.data(), 16);
        return sizeof v6;
    }
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    std::memcpy(&v4.sin_addr, bytes.data(), 4);
    return sizeof v4;
}

}  // namespace velqor::proxycore
