#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "front/SocketAddress.h"

namespace velqor::proxycore {

// What the core does with a connection the tunnel redirected to it, by its
// original destination and two options of the options document:
// "bypass-lan" (default true) connects private-range destinations directly
// (the core's own connections are outside the tunnel's rules), and
// "ipv6-mode" "ipv4_only" (the default) refuses IPv6 destinations at once;
// "prefer_ipv4", "prefer_ipv6" and "ipv6_only" carry them. Everything else
// goes through the selected outbound.
class RedirectPolicy {
  public:
    enum class Route { proxy, direct, refuse };

    struct Options {
        bool bypassLan = true;
        bool ipv4Only = true;
    };

    // The options from the document the app sent (ChangeTavrinSettings);
    // missing or mistyped keys keep their defaults.
    static Options fromDocument(const nlohmann::ordered_json& document);

    static Route route(const SocketAddress& destination, const Options& options);

    // What the core's port does with a connection it accepted, by the
    // original destination netfilter kept for it (none: it came to the port
    // itself). DNS (port 53) is answered whatever the address, before the
    // LAN bypass, as a home router's resolver is on the LAN.
    enum class Handling { proxyRequest, dns, proxy, direct, refuse };
    static Handling handling(const std::optional<SocketAddress>& original, const Options& options);

    // Addresses that never leave the local network: loopback, unspecified,
    // link-local, multicast, the private ranges of RFC 1918 and IPv6 unique
    // local addresses (fc00::/7).
    static bool isPrivate(const SocketAddress& address);
};

}  // namespace velqor::proxycore
