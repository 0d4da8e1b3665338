/*
 * Runs v2ray as a child process behind a MixedPortFront: start gives each carried outbound two
 * private loopback ports, opens the front, then launches the process with the built configuration.
 * An outbound's index in the plan is used throughout, for its inbounds, its route and its traffic
 * counter. start sets no target, so route must follow it before the front relays anything. The
 * mutex guards the inbounds and the configuration kept for restart.
 */
#include "V2rayEngine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velqor::standin {

namespace {

// Free loopback ports for the private inbounds, all held until every one is
// chosen so that none repeats.
std::vector<int> freeLoopbackPorts(std::size_t count) {
    // Stops at the first failure and returns what it has, so the caller has to compare the count.
    std::vector<int> ports;
    std::vector<int> held;
    for (std::size_t i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            break;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port was left at 0, so the system picks a free one; getsockname then reads which.
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close(fd);
            break;
        }
        held.push_back(fd);
        ports.push_back(ntohs(address.sin_port));
    }
    for (const int fd : held) {
        close(fd);
    }
    return ports;
}

}  // namespace

V2rayEngine::V2rayEngine(std::string executable) : process_(std::move(executable)) {}

std::string V2rayEngine::unsupportedReason(const nlohmann::ordered_json& outbound) const {
    return V2rayConfigBuilder::unsupportedReason(outbound);
}

std::string V2rayEngine::start(const Plan& plan) {
    stop();
    // Keeps one slot per planned outbound, empty for those not carried. With three outbounds and
    // the second refused, four ports are drawn: slot 0 gets the first two, slot 1 stays empty and
    // slot 2 gets the last two.
    std::vector<std::optional<V2rayConfigBuilder::Inbounds>> inbounds(plan.outbounds.size());
    std::size_t carried = 0;
    for (const auto& outbound : plan.outbounds) {
        carried += unsupportedReason(outbound).empty() ? 1 : 0;
    }
    if (carried == 0) {
        return "none of the outbounds can be carried";
    }
    const auto ports = freeLoopbackPorts(carried * 2);
    if (ports.size() != carried * 2) {
        return "no free loopback ports for the inbounds";
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < plan.outbounds.size(); ++i) {
        if (unsupportedReason(plan.outbounds[i]).empty()) {
            inbounds[i] = V2rayConfigBuilder::Inbounds{ports[next], ports[next + 1]};
            next += 2;
        }
    }
    // Opened before the process, so a taken port is reported without launching v2ray. It gets a
    // counter for every outbound, carried or not, so that plan indexes fit directly.
    if (auto error = front_.listen(plan.listenHost, plan.mixedPort, plan.outbounds.size());
        !error.empty()) {
        return error;
    }
    // Set before the process starts, so that its first lines are already filtered by the new
    // level.
    errorsOnly_ = plan.logLevel == "error";
    auto config = V2rayConfigBuilder::build(plan.outbounds, inbounds, plan.logLevel).dump();
    if (auto error = process_.start(config, startLimit); !error.empty()) {
        front_.stop();
        return error;
    }
    // Published only after success; until then inboundsOf finds nothing and route has no effect.
    std::lock_guard lock(mutex_);
    inbounds_ = std::move(inbounds);
    config_ = std::move(config);
    return {};
}

void V2rayEngine::stop() {
    front_.stop();
    process_.stop();
    std::lock_guard lock(mutex_);
    inbounds_.clear();
    config_.clear();
}

// Starts the process again with the same configuration, hence the same private ports, so the
// inbounds and the front's target stay valid. The text is copied so that the lock is not held
// during the start.
std::string V2rayEngine::restart() {
    std::string config;
    {
        std::lock_guard lock(mutex_);
        config = config_;
    }
    if (config.empty()) {
        return "v2ray was not started";
    }
    // TODO(lead, on merging w72-front): reset every connection the front
    // relays here, so that a client reading to the end of its stream sees
    // the cut instead of a clean end: `front_.abortAll();`. Until then they
    // end as the dead engine's sockets close.
    return process_.start(config, startLimit);
}

std::optional<V2rayConfigBuilder::Inbounds> V2rayEngine::inboundsOf(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < inbounds_.size() ? inbounds_[index] : std::nullopt;
}

// An outbound without inbounds changes nothing: the front keeps its previous target.
void V2rayEngine::route(std::size_t index) {
    const auto inbounds = inboundsOf(index);
    if (!inbounds) {
        return;
    }
    front_.setTarget({inbounds->socksPort, inbounds->httpPort, index});
}

// Goes straight to the outbound's own SOCKS inbound, so it works for outbounds that are not routed
// to, and its bytes do not show in traffic.
std::int32_t V2rayEngine::measure(std::size_t index, const std::string& url,
                                  std::chrono::milliseconds limit) {
    const auto inbounds = inboundsOf(index);
    if (!inbounds) {
        return failedDelay;
    }
    return LatencyProbe::measure(inbounds->socksPort, url, limit).value_or(failedDelay);
}

std::optional<std::string> V2rayEngine::fetch(std::size_t index, const std::string& url,
                                              std::chrono::milliseconds limit) {
    const auto inbounds = inboundsOf(index);
    if (!inbounds) {
        return std::nullopt;
    }
    return LatencyProbe::fetch(inbounds->socksPort, url, limit);
}

ProxyEngine::Traffic V2rayEngine::traffic(std::size_t index) const {
    const auto counts = front_.counts(index);
    return {counts.upload, counts.download};
}

void V2rayEngine::setHandlers(OutputHandler output, ExitHandler exit) {
    // The level is looked up for each line, so handlers set before a start follow that start's log
    // level. Only warnings are dropped; lines of other levels pass.
    auto filtered = [this, output = std::move(output)](const std::string& line) {
        if (errorsOnly_ && EngineLine::levelOf(line) == EngineLine::Level::warning) {
            return;
        }
        if (output) {
            output(line);
        }
    };
    process_.setHandlers(std::move(filtered), std::move(exit));
}

}  // namespace velqor::standin
