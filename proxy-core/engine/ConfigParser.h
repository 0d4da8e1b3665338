#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace velqor::proxycore {

// One proxy outbound of a configuration, as the groups show it.
struct ProxyOutbound {
    std::string tag;
    std::string type;
    std::string server;
    std::uint32_t port = 0;
};

// Turns profile content into a configuration and reads configurations back.
// Profile content is either a JSON configuration with outbounds, or lines of
// share links (vless://, vmess://, trojan://, ss://, hysteria2://, ...),
// plain or Base64-encoded; comment lines ("#", "//") and other lines are
// skipped.
class ConfigParser {
  public:
    enum class Outcome {
        ok,
        empty,        // nothing but white space
        invalidJson,  // looked like JSON and did not parse
        noOutbounds,  // parsed, but holds no usable outbound
    };

    struct Result {
        Outcome outcome = Outcome::ok;
        std::string error;  // why, when not ok
        nlohmann::ordered_json config;
    };

    // Profile content (JSON or share links) to a configuration with outbounds.
    static Result parseProfile(const std::string& content);
    // A stored configuration (JSON only), as a start reads it.
    static Result parseConfiguration(const std::string& content);

    // The proxy outbounds of a parsed configuration, in order, with unique
    // tags; selectors, URL tests, DNS and block outbounds are left out.
    static std::vector<ProxyOutbound> proxiesOf(const nlohmann::ordered_json& config);
    // The JSON objects of those outbounds, in the same order.
    static std::vector<nlohmann::ordered_json> proxyConfigsOf(const nlohmann::ordered_json& config);

    // The configuration the core would run: the profile's outbounds with the
    // "select" and "auto" groups, and the local mixed inbound from the options.
    static nlohmann::ordered_json fullConfiguration(const nlohmann::ordered_json& config,
                                                    const nlohmann::ordered_json& options);
};

}  // namespace velqor::proxycore
