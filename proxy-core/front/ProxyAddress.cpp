/*
 * Converts destinations between text, the struct and their wire form: a type byte, the address or
 * a length-prefixed name, then the port. read keeps no state and writes its outputs only on
 * `complete`, so after `needMore` the caller passes the same bytes again with more behind them.
 * fromHost builds the struct from text, and appendTo writes what read takes.
 */
#include "front/ProxyAddress.h"

#include <arpa/inet.h>

namespace velqor::proxycore {

namespace {

// No resolver takes a name with control bytes, and the engine would write
// them into its log as they stand: a line break there starts a record of
// the sender's making.
bool hasControlByte(std::string_view name) {
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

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
            length = static_cast<std::uint8_t>(bytes[1]);
            offset = 2;
            if (length == 0) {
                return Read::badName;
            }
            break;
        default:
            return Read::badType;
    }
    // The 2 is the port. An IPv4 destination takes 1 + 4 + 2 = 7 bytes, an 11-byte name 2 + 11 + 2
    // = 15.
    if (bytes.size() < offset + length + 2) {
        return Read::needMore;
    }
    if (type == static_cast<std::uint8_t>(Type::domain) &&
        hasControlByte(bytes.substr(offset, length))) {
        return Read::badName;
    }
    into.type = static_cast<Type>(type);
    into.host.assign(bytes.substr(offset, length));
    // The high byte comes first: 0x01 0xBB is 443. The casts keep a byte above 0x7F from being
    // sign-extended over the other one.
    into.port =
        static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[offset + length]) << 8) |
                                   static_cast<std::uint8_t>(bytes[offset + length + 1]));
    used = offset + length + 2;
    return Read::complete;
}

std::optional<ProxyAddress> ProxyAddress::fromHost(std::string_view host, std::uint16_t port) {
    // appendTo writes a name's length in one byte, so 256 would go out as 0. Refusing control
    // bytes also keeps out NUL, at which inet_pton would stop reading while the name went on.
    if (host.empty() || host.size() > 255 || hasControlByte(host)) {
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
        address.type = Type::domain;
        address.host = text;
    }
    return address;
}

void ProxyAddress::appendTo(std::string& out) const {
    out += static_cast<char>(type);
    if (type == Type::domain) {
        // Only a name carries its length; for the address types read derives it from the type
        // byte, so `host` must hold exactly 4 or 16 bytes then.
        out += static_cast<char>(host.size());
    }
    out += host;
    out += static_cast<char>(port >> 8);
    out += static_cast<char>(port & 0xFF);
}

}  // namespace velqor::proxycore
