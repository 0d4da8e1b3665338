/*
 * Decides what becomes of a connection from addresses and options alone, without touching a
 * socket. fromDocument turns the JSON into Options; handling deals with connections that have no
 * original destination and with DNS, then leaves the rest to route, which asks isPrivate for the
 * bypass.
 */
#include "front/RedirectPolicy.h"

namespace velqor::proxycore {

RedirectPolicy::Options RedirectPolicy::fromDocument(const nlohmann::ordered_json& document) {
    Options options;
    if (!document.is_object()) {
        return options;
    }
    if (const auto lan = document.find("bypass-lan"); lan != document.end() && lan->is_boolean()) {
        options.bypassLan = lan->get<bool>();
    }
    if (const auto mode = document.find("ipv6-mode"); mode != document.end() && mode->is_string()) {
        const auto text = mode->get<std::string>();
        // An unknown word changes nothing, so a misspelt mode still refuses IPv6. Of the four
        // known ones, three clear the flag.
        if (text == "ipv4_only" || text == "prefer_ipv4" || text == "prefer_ipv6" ||
            text == "ipv6_only") {
            options.ipv4Only = text == "ipv4_only";
        }
    }
    return options;
}

bool RedirectPolicy::isPrivate(const SocketAddress& address) {
    const auto& b = address.bytes;
    if (!address.ipv6) {
        return b[0] == 0 || b[0] == 10 || b[0] == 127 || (b[0] == 169 && b[1] == 254) ||
               (b[0] == 172 && (b[1] & 0xf0) == 16) || (b[0] == 192 && b[1] == 168) ||
               (b[0] & 0xf0) == 224 || (b == std::array<std::uint8_t, 16>{255, 255, 255, 255});
    }
    bool zeroUpTo15 = true;
    for (int i = 0; i < 15; ++i) {
        zeroUpTo15 = zeroUpTo15 && b[i] == 0;
    }
    // :: and ::1 differ only in their last byte, 0 or 1.
    const bool unspecifiedOrLoopback = zeroUpTo15 && b[15] <= 1;
    return unspecifiedOrLoopback || (b[0] & 0xfe) == 0xfc ||
           (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) || b[0] == 0xff;
}

RedirectPolicy::Route RedirectPolicy::route(const SocketAddress& destination,
                                            const Options& options) {
    // Tested before the bypass, so with ipv4Only even ::1 is refused and not connected directly.
    if (destination.ipv6 && options.ipv4Only) {
        return Route::refuse;
    }
    if (options.bypassLan && isPrivate(destination)) {
        return Route::direct;
    }
    return Route::proxy;
}

RedirectPolicy::Handling RedirectPolicy::handling(const std::optional<SocketAddress>& original,
                                                  const Options& options) {
    if (!original) {
        return Handling::proxyRequest;
    }
    // Tested before route, so a query to an IPv6 resolver is answered even when ipv4Only would
    // refuse the address.
    if (original->port == 53) {
        return Handling::dns;
    }
    switch (route(*original, options)) {
        case Route::proxy:
            return Handling::proxy;
        case Route::direct:
            return Handling::direct;
        case Route::refuse:
            break;
    }
    return Handling::refuse;
}

}  // namespace velqor::proxycore
