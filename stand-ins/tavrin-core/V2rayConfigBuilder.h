#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velqor::standin {

// Turns the proxy outbounds of a stored configuration into a configuration
// that Debian's v2ray (4.34) runs. v2ray has neither a mixed inbound nor a
// way to change its routing while it runs, so each carried outbound gets
// two private inbounds on loopback, one SOCKS5 and one HTTP proxy, routed to
// it by their tags; whoever relays to those inbounds picks the outbound.
//
// Carried: VLESS (without flow), VMess, Trojan, Shadowsocks with AEAD
// ciphers, SOCKS, HTTP and direct, over TCP or WebSocket, with or without
// TLS. Everything else is refused with a reason.
class V2rayConfigBuilder {
  public:
    struct Inbounds {
        int socksPort = 0;
        int httpPort = 0;
    };

    // Why v2ray cannot carry `outbound`; "" when it can.
    static std::string unsupportedReason(const nlohmann::ordered_json& outbound);

    // The v2ray outbound for a carried `outbound` (without its tag).
    static nlohmann::ordered_json outboundOf(const nlohmann::ordered_json& outbound);

    // The whole configuration: for every outbound with inbounds, its two
    // inbounds, the outbound and the rule between them. `ports[i]` belongs to
    // `outbounds[i]`; none: not carried. `logLevel`: "debug", "info",
    // "warning" or "error".
    // The connection policy of every inbound's user (level 0).
    static nlohmann::ordered_json policy();
    // How long a connection whose client ended its side may still carry the
    // server's answer while it keeps coming (v2ray's own default).
    static constexpr int downlinkOnlySeconds = 5;

    static nlohmann::ordered_json build(const std::vector<nlohmann::ordered_json>& outbounds,
                                        const std::vector<std::optional<Inbounds>>& ports,
                                        const std::string& logLevel);
};

}  // namespace velqor::standin
