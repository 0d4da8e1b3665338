#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/LatencyProbe.h"
#include "engine/ProxyEngine.h"
#include "engine/V2rayConfigBuilder.h"
#include "engine/V2rayProcess.h"
#include "front/MixedPortFront.h"

namespace velqor::proxycore {

// The engine on Debian's v2ray: a v2ray child with one trojan inbound on a
// private loopback port, a user per carried outbound with a password made
// for this run, and the mixed port in front of it, carrying each new
// connection as the user of the outbound routed to at that moment. Latency
// tests go the same way. Its descriptors, threads and ports do not grow
// with the number of outbounds.
class V2rayEngine final : public ProxyEngine {
  public:
    // How long v2ray may take to say it started.
    static constexpr std::chrono::milliseconds startLimit{5000};
    // Descriptors the mixed port's cap leaves to the app: its own 128, and
    // the latency tests that may run at once (one each here, two in v2ray).
    static constexpr std::size_t reservedDescriptors = 128 + 64;

    // `front`: the mixed port's deadlines and reserve (its engine, keys
    // and check of the engine are the engine's own).
    explicit V2rayEngine(std::string executable = {}, MixedPortFront::Settings front = {});

    std::string unsupportedReason(const nlohmann::ordered_json& outbound) const override;
    std::string start(const Plan& plan) override;
    void stop() override;
    std::string restart() override;
    void route(std::size_t index) override;
    void redirect(const RedirectPolicy::Options& options,
                  const std::optional<DnsUpstream>& dnsUpstream) override;
    std::int32_t measure(std::size_t index, const std::string& url,
                         std::chrono::milliseconds limit) override;
    std::optional<std::string> fetch(std::size_t index, const std::string& url,
                                     std::chrono::milliseconds limit) override;
    Traffic traffic(std::size_t index) const override;
    void setHandlers(OutputHandler output, ExitHandler exit) override;

    // The engine's inbound port while started, or 0.
    int enginePort() const;
    // The running v2ray's process id, or 0.
    pid_t childPid() const { return process_.pid(); }
    // The mixed port's cap on connections at once.
    std::size_t connectionCap() const { return front_.connectionCap(); }

  private:
    // Whether the v2ray child runs and is not dying.
    bool engineAlive() const;
    std::string keyOf(std::size_t index) const;

    V2rayProcess process_;
    // Errors only: v2ray runs at its warning level, and its warnings stop here.
    std::atomic<bool> errorsOnly_{false};
    MixedPortFront front_;
    MixedPortFront::Settings frontSettings_;
    mutable std::mutex mutex_;
    int enginePort_ = 0;
    // keys_[i]: outbound i's trojan key; "" when it is not carried.
    std::vector<std::string> keys_;
    std::string config_;
};

}  // namespace velqor::proxycore
