/*
 * Converts a proxy address between its wire form and a ProxyAddress: a type byte, a length byte
 * for domains only, the host, then the port high byte first. appendTo writes what read accepts. IP
 * hosts are held as raw network-order bytes, domains as text.
 */
#include "ProxyAddress.h"

#include <arpa/inet.h>

namespace velqor::standin {

// Leaves into and used untouched unless the result is complete, so after needMore it can be called
// again from the start with more bytes.
ProxyAddress::Read ProxyAddress::read(std::string_view bytes, ProxyAddress& into,
                                      std::size_t& used) {
    if (bytes.empty()) {
        return Read::needMore;
    }
    const auto type = static_cast<std::uint8_t>(bytes[0]);
    std::size_t length = 0;
    std::size_t offset = 1;
    switch (type) {
        case static_cast<std::uint8_t>(Type::ipv4):
            length = 4;
            break;
        case static_cast<std::uint8_t>(Type::ipv6):
            length = 16;
            break;
        case static_cast<std::uint8_t>(Type::domain):
            if (bytes.size() < 2) {
                return Read::needMore;
            }
            // Converted through uint8_t because char may be signed: a length of 200 would
            // otherwise turn negative.
            length = static_cast<std::uint8_t>(bytes[1]);
            offset = 2;
            if (length == 0) {
                return Read::badName;
            }
            break;
        default:
            return Read::badType;
    }
    // The 2 is the port. A four-letter domain needs 2 + 4 + 2 = 8 bytes; what follows them is not
    // looked at.
    if (bytes.size() < offset + length + 2) {
        return Read::needMore;
    }
    into.type = static_cast<Type>(type);
    into.host.assign(bytes.substr(offset, length));
    // For example, the bytes 0x01 0xBB give 256 + 187 = 443.
    into.port =
        static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[offset + length]) << 8) |
                                   static_cast<std::uint8_t>(bytes[offset + length + 1]));
    used = offset + length + 2;
    return Read::complete;
}

std::optional<ProxyAddress> ProxyAddress::fromHost(std::string_view host, std::uint16_t port) {
    // The wire form has a single byte for a domain's length, hence 255.
    if (host.empty() || host.size() > 255) {
        return std::nullopt;
    }
    ProxyAddress address;
    address.port = port;
    const std::string text(host);
    unsigned char bytes[16];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        address.type = Type::ipv4;
        address.host.assign(reinterpret_cast<const char*>(bytes), 4);
    } else if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        address.type = Type::ipv6;
        address.host.assign(reinterpret_cast<const char*>(bytes), 16);
    } else {
        // Text that is no IP literal is taken as a name; it is neither resolved nor checked.
        address.type = Type::domain;
        address.host = text;
    }
    return address;
}

void ProxyAddress::appendTo(std::string& out) const {
    out += static_cast<char>(type);
    if (type == Type::domain) {
        out += static_cast<char>(host.size());
    }
    out += host;
    out += static_cast<char>(port >> 8);
    out += static_cast<char>(port & 0xFF);
}

}  // namespace velqor::standin
