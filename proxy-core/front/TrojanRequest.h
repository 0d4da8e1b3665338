#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "front/ProxyAddress.h"

namespace velqor::proxycore {

// The trojan protocol as the front and the latency probe speak it to the
// engine's one inbound, in plain text on loopback: the hex SHA-224 of an
// outbound's password, CRLF, a command, the destination, CRLF, then the
// stream itself; nothing comes back before the destination's own bytes.
// A UDP association carries each datagram on that stream as the address,
// a two-byte length, CRLF and the payload.
class TrojanRequest {
  public:
    enum class Command : std::uint8_t { connect = 1, associate = 3 };

    // The largest payload one datagram frame carries.
    static constexpr std::size_t maxDatagram = 65535;

    // A new random password (32 hex digits) for one outbound of one run.
    static std::string newPassword();
    // What stands for `password` on the wire: 56 lower-case hex digits.
    static std::string keyOf(const std::string& password);

    // The request's head; the stream follows it.
    static std::string header(const std::string& key, Command command,
                              const ProxyAddress& destination);

    // Appends one datagram for `destination`.
    static void appendDatagram(std::string& out, const ProxyAddress& destination,
                               std::string_view payload);

    enum class Read { complete, needMore, malformed };
    // Reads one datagram from the front of `bytes`; on `complete`, `used` is
    // how many bytes it took.
    static Read readDatagram(std::string_view bytes, ProxyAddress& from, std::string_view& payload,
                             std::size_t& used);
};

}  // namespace velqor::proxycore
