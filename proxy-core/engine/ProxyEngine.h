#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "front/DnsUpstream.h"
#include "front/RedirectPolicy.h"

namespace velqor::proxycore {

// What carries the traffic of a started core. The core hands it the proxy
// outbounds of the configuration (in the groups' order) and the local
// proxy's address; the engine says which outbounds it can carry, starts
// and stops, sends new connections of the local proxy through one outbound,
// measures an outbound's latency and counts its traffic. Thread-safe.
class ProxyEngine {
  public:
    struct Plan {
        // Every proxy outbound of the configuration, tags made unique.
        std::vector<nlohmann::ordered_json> outbounds;
        // The local mixed proxy: address to listen on, and port.
        std::string listenHost = "127.0.0.1";
        int mixedPort = 0;
        // "debug", "info", "warning" or "error".
        std::string logLevel = "warning";
        // What connections the VPN mode's rules redirect to the local proxy
        // do, and where the DNS queries they redirect are asked.
        RedirectPolicy::Options redirect;
        std::optional<DnsUpstream> dnsUpstream;
    };

    struct Traffic {
        std::int64_t upload = 0;
        std::int64_t download = 0;
    };

    // Called once when a started engine stops on its own, with how it ended
    // and its own last words. Runs on an engine thread: it must not wait
    // for the engine.
    using ExitHandler = std::function<void(const std::string& words)>;
    // One line of the engine's own output.
    using OutputHandler = std::function<void(const std::string& line)>;

    virtual ~ProxyEngine() = default;

    // Why this engine cannot carry `outbound`; "" when it can.
    virtual std::string unsupportedReason(const nlohmann::ordered_json& outbound) const = 0;

    // Starts carrying `plan`'s outbounds that it supports; returns "" once
    // traffic can flow, otherwise why not (nothing is left running then).
    virtual std::string start(const Plan& plan) = 0;
    // Stops everything `start` began; nothing is left running.
    virtual void stop() = 0;
    // After the engine exited on its own (the exit handler ran): starts it
    // again on the plan of the last start, on the same ports, while the
    // local proxy's port stays open. "" once traffic can flow again,
    // otherwise why not.
    virtual std::string restart() = 0;

    // New connections of the local proxy go through outbound `index` of the
    // plan from now on; connections already open keep theirs.
    virtual void route(std::size_t index) = 0;

    // New redirected connections and DNS queries follow these from now on.
    virtual void redirect(const RedirectPolicy::Options& /*options*/,
                          const std::optional<DnsUpstream>& /*dnsUpstream*/) {}

    // The time in milliseconds until `url` answers through outbound `index`,
    // or a value of 65000 or more when it did not within `limit`. Blocks.
    virtual std::int32_t measure(std::size_t index, const std::string& url,
                                 std::chrono::milliseconds limit) = 0;

    // The body of an http:// `url` fetched through outbound `index`, or none.
    virtual std::optional<std::string> fetch(std::size_t index, const std::string& url,
                                             std::chrono::milliseconds limit) = 0;

    // Bytes carried through outbound `index` since the start.
    virtual Traffic traffic(std::size_t index) const = 0;

    virtual void setHandlers(OutputHandler output, ExitHandler exit) = 0;

    // The delay that stands for a failed test.
    static constexpr std::int32_t failedDelay = 65535;
};

}  // namespace velqor::proxycore
