#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velqor::proxycore {

// Turns the proxy outbounds of a stored configuration into a configuration
// that Debian's v2ray (4.34) runs. v2ray has neither a mixed inbound nor a
// way to change its routing while it runs, so it gets one way in whatever
// the number of outbounds: a plain-text trojan inbound on loopback with one
// user per carried outbound, each user routed to its outbound. Passwords
// are made per run and known only to the core, so no other program can use
// the inbound; whoever speaks to it picks the outbound by the password.
//
// Carried: VLESS (without flow), VMess, Trojan, Shadowsocks with AEAD
// ciphers, SOCKS, HTTP and direct, over TCP or WebSocket, with or without
// TLS. Everything else is refused with a reason.
class V2rayConfigBuilder {
  public:
    struct Entry {
        int port = 0;
        // passwords[i]: the password of outbound i's user; "": not carried.
        std::vector<std::string> passwords;
    };

    // Why v2ray cannot carry `outbound`; "" when it can.
    static std::string unsupportedReason(const nlohmann::ordered_json& outbound);

    // The v2ray outbound for a carried `outbound` (without its tag).
    static nlohmann::ordered_json outboundOf(const nlohmann::ordered_json& outbound);

    // The connection policy of every inbound's user (level 0).
    static nlohmann::ordered_json policy();
    // How long a connection whose client ended its side may still carry the
    // server's answer while it keeps coming (v2ray's own default).
    static constexpr int downlinkOnlySeconds = 5;

    // The whole configuration: the inbound with a user for every carried
    // outbound, the outbounds and a rule from each user to its outbound.
    // `logLevel`: "debug", "info", "warning" or "error".
    static nlohmann::ordered_json build(const std::vector<nlohmann::ordered_json>& outbounds,
                                        const Entry& entry, const std::string& logLevel);

    // The name the engine knows outbound `index`'s user by.
    static std::string userOf(std::size_t index);
};

}  // namespace velqor::proxycore
