#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ProxyEngine.h"

namespace velqor::testing {

// A proxy engine whose every move a test decides: it starts at once, dies
// when told (`die`, as an engine exiting on its own), starts again or
// refuses to (`restartError`), and measures each outbound with `measure`
// (by default a fixed 10 ms). It counts what it was asked, and how many
// measurements ran at once at most. Thread-safe.
class FakeProxyEngine : public proxycore::ProxyEngine {
  public:
    std::string unsupportedReason(const nlohmann::ordered_json&) const override { return {}; }

    std::string start(const Plan& plan) override {
        std::lock_guard lock(mutex);
        ++starts;
        outbounds = plan.outbounds.size();
        redirectOptions = plan.redirect;
        dnsUpstream = plan.dnsUpstream;
        running = true;
        return {};
    }
    void stop() override {
        std::lock_guard lock(mutex);
        ++stops;
        running = false;
    }
    std::string restart() override {
        std::lock_guard lock(mutex);
        ++restarts;
        running = restartError.empty();
        return restartError;
    }
    void route(std::size_t index) override {
        std::lock_guard lock(mutex);
        routed = index;
    }
    void redirect(const proxycore::RedirectPolicy::Options& options,
                  const std::optional<proxycore::DnsUpstream>& upstream) override {
        std::lock_guard lock(mutex);
        ++redirects;
        redirectOptions = options;
        dnsUpstream = upstream;
    }
    std::int32_t measure(std::size_t index, const std::string&,
                         std::chrono::milliseconds) override {
        const auto now = ++inFlight;
        for (auto most = mostAtOnce.load();
             now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
        }
        const auto delay = measureWith ? measureWith(index) : 10;
        --inFlight;
        ++measured;
        return delay;
    }
    std::optional<std::string> fetch(std::size_t, const std::string&,
                                     std::chrono::milliseconds) override {
        return std::nullopt;
    }
    Traffic traffic(std::size_t) const override { return {}; }
    void setHandlers(OutputHandler output, ExitHandler exit) override {
        std::lock_guard lock(mutex);
        output_ = std::move(output);
        exit_ = std::move(exit);
    }

    // The engine exits on its own with `words`, as its supervisor reports it.
    void die(const std::string& words) {
        ExitHandler exit;
        {
            std::lock_guard lock(mutex);
            running = false;
            exit = exit_;
        }
        exit(words);
    }

    // Set before the start.
    std::function<std::int32_t(std::size_t)> measureWith;

    std::mutex mutex;  // guards the fields below up to `outbounds`
    std::string restartError;
    int starts = 0;
    int stops = 0;
    int restarts = 0;
    bool running = false;
    std::size_t outbounds = 0;
    std::size_t routed = 0;
    // What redirected connections and DNS follow: from the start's plan,
    // then from each change.
    proxycore::RedirectPolicy::Options redirectOptions;
    std::optional<proxycore::DnsUpstream> dnsUpstream;
    int redirects = 0;
    std::atomic<int> inFlight{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> measured{0};

  private:
    OutputHandler output_;
    ExitHandler exit_;
};

}  // namespace velqor::testing
