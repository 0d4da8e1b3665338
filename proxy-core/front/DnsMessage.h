#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velqor::proxycore {

// The little of a DNS message (RFC 1035, 4.1) the core's forwarder reads and
// writes: the header's id and flags, and a failure answer for a query.
class DnsMessage {
  public:
    static constexpr std::size_t headerSize = 12;
    static constexpr std::size_t maxSize = 65535;

    // The id of a message at least a header long.
    static std::optional<std::uint16_t> id(const std::string& message);
    // A query: a header, QR clear, one question or more.
    static bool isQuery(const std::string& message);
    // A reply to `query` with RCODE 2 (server failure) and the query's first
    // question, so the asking program gives up at once instead of waiting.
    static std::string serverFailure(const std::string& query);
};

}  // namespace velqor::proxycore
