#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "LatencyProbe.h"
#include "MixedPortFront.h"
#include "ProxyEngine.h"
#include "V2rayConfigBuilder.h"
#include "V2rayProcess.h"

namespace velqor::standin {

// The engine on Debian's v2ray: a v2ray child with a SOCKS and an HTTP
// inbound per carried outbound on private loopback ports, and the mixed port
// in front of them, relaying each new connection to the inbounds of the
// outbound routed to at that moment. Latency tests go through the same
// inbounds.
class V2rayEngine final : public ProxyEngine {
  public:
    // How long v2ray may take to say it started.
    static constexpr std::chrono::milliseconds startLimit{5000};

    explicit V2rayEngine(std::string executable = {});

    std::string unsupportedReason(const nlohmann::ordered_json& outbound) const override;
    std::string start(const Plan& plan) override;
    void stop() override;
    std::string restart() override;
    void route(std::size_t index) override;
    std::int32_t measure(std::size_t index, const std::string& url,
                         std::chrono::milliseconds limit) override;
    std::optional<std::string> fetch(std::size_t index, const std::string& url,
                                     std::chrono::milliseconds limit) override;
    Traffic traffic(std::size_t index) const override;
    void setHandlers(OutputHandler output, ExitHandler exit) override;

    // The inbounds of outbound `index`, when it is carried.
    std::optional<V2rayConfigBuilder::Inbounds> inboundsOf(std::size_t index) const;
    // The running v2ray's process id, or 0.
    pid_t childPid() const { return process_.pid(); }

  private:
    V2rayProcess process_;
    // Errors only: v2ray runs at its warning level, and its warnings stop here.
    std::atomic<bool> errorsOnly_{false};
    MixedPortFront front_;
    mutable std::mutex mutex_;
    std::vector<std::optional<V2rayConfigBuilder::Inbounds>> inbounds_;
    std::string config_;  // of the running plan
};

}  // namespace velqor::standin
