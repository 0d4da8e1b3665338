#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velqor::standin {

// Measures an outbound through its private SOCKS5 inbound: the time from
// the first connect until the answer of the test URL's server arrives (for
// http:// the end of the answer's headers; for https:// the server's first
// TLS record in answer to a greeting). Blocking, within a time limit.
class LatencyProbe {
  public:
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
    static std::optional<std::int32_t> measure(int socksPort, const std::string& url,
                                               std::chrono::milliseconds limit);

    // GETs `url` through the SOCKS5 inbound and gives the answer's body, or
    // none (http:// only).
    static std::optional<std::string> fetch(int socksPort, const std::string& url,
                                            std::chrono::milliseconds limit);
};

}  // namespace velqor::standin
