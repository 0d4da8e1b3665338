#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/ProxyEngine.h"

namespace velqor::proxycore {

// What a start takes from the options document: where the local proxy
// listens, the engine's log level, what the VPN mode's rules redirect and
// where their DNS is asked, and the latency rounds' URL and interval.
// Missing or ill-typed options take the defaults.
struct StartPlan {
    static constexpr int defaultMixedPort = 12334;
    static constexpr auto defaultTestUrl = "http://captive.apple.com/hotspot-detect.html";
    static constexpr std::chrono::seconds defaultTestInterval{600};

    // Everything but the outbounds, which come from the configuration.
    ProxyEngine::Plan engine;
    // Why `engine.dnsUpstream` is missing; "" when it is there.
    std::string dnsError;
    std::string testUrl = defaultTestUrl;
    std::chrono::seconds testInterval = defaultTestInterval;

    static StartPlan fromOptions(const nlohmann::ordered_json& options);

    // Where DNS redirected in VPN mode is asked: the options'
    // "remote-dns-address" (the app's default when missing); none, and
    // `error` set, when the core cannot ask it.
    static std::optional<DnsUpstream> remoteDnsOf(const nlohmann::ordered_json& options,
                                                  std::string* error);
};

}  // namespace velqor::proxycore
