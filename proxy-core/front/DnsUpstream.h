#pragma once

#include <optional>
#include <string>

namespace velqor::proxycore {

// The DNS server that the core asks, in VPN mode, on behalf of the machine's
// programs: option "remote-dns-address" of the options document. The query
// travels through the selected outbound, which carries streams, so the
// server is asked over TCP (RFC 7766 has every DNS server answer TCP on the
// port it answers UDP on): "tcp://192.0.2.53", "udp://192.0.2.53:5353" and a
// plain "192.0.2.53" or "[2001:db8::53]:53" are all asked that way, on port
// 53 unless one is given. The encrypted forms (https://, tls://, quic://,
// h3://) and "local" are not supported there.
struct DnsUpstream {
    std::string host;  // an address or a name, without brackets
    int port = 53;

    // The upstream named by `address`; nothing (and `error` set) when the
    // core cannot ask it.
    static std::optional<DnsUpstream> parse(const std::string& address, std::string* error);

    bool operator==(const DnsUpstream&) const = default;
};

}  // namespace velqor::proxycore
