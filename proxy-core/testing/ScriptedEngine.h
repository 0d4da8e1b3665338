#pragma once

#include <mutex>
#include <vector>

#include "engine/ProxyEngine.h"

namespace velqor::proxycore {

// The engine of tests that script the core: it carries nothing, starts at
// once, supports every outbound and reports a fixed delay per tag.
class ScriptedEngine final : public ProxyEngine {
  public:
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

    // The delay reported for an outbound tag, in milliseconds.
    static std::int32_t delayFor(const std::string& tag);

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> tags_;
};

}  // namespace velqor::proxycore
