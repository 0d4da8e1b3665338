#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velqor::proxycore {

// Measures an outbound: the time from the first connect until the answer
// of the test URL's server arrives (for http:// the end of the answer's
// headers; for https:// the server's first TLS record in answer to a
// greeting). It goes the way the mixed port's front goes, through the
// engine's trojan inbound as that outbound; or through a SOCKS5 proxy.
// Blocking, within a time limit.
class LatencyProbe {
  public:
    // The way to the test URL's server: the engine's trojan inbound at
    // 127.0.0.1:`port` as the outbound whose trojan key is `key`; with no
    // key, the SOCKS5 proxy (no authentication) at 127.0.0.1:`port`.
    struct Route {
        int port = 0;
        std::string key;
    };

    struct Url {
        bool secure = false;
        std::string host;
        int port = 0;
        std::string target;  // path and query, "/" at least
    };

    // http:// or https:// URLs with a host; none otherwise.
    static std::optional<Url> parseUrl(const std::string& url);

    // Milliseconds (at least 1) until the answer, or none when it did not
    // come within `limit`.
    static std::optional<std::int32_t> measure(const Route& route, const std::string& url,
                                               std::chrono::milliseconds limit);
    static std::optional<std::int32_t> measure(int socksPort, const std::string& url,
                                               std::chrono::milliseconds limit) {
        return measure(Route{socksPort, {}}, url, limit);
    }

    // GETs `url` and gives the answer's body, or none (http:// only).
    static std::optional<std::string> fetch(const Route& route, const std::string& url,
                                            std::chrono::milliseconds limit);
    static std::optional<std::string> fetch(int socksPort, const std::string& url,
                                            std::chrono::milliseconds limit) {
        return fetch(Route{socksPort, {}}, url, limit);
    }
};

}  // namespace velqor::proxycore
