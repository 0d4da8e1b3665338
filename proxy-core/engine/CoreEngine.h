#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tl/expected.hpp>
#include <vector>

#include "common/BoxLog.h"
#include "common/Feed.h"
#include "engine/ConfigParser.h"
#include "engine/CoreDirectories.h"
#include "engine/ProxyEngine.h"
#include "engine/V2rayEngine.h"
#include "systemproxy/SystemProxy.h"
#include "testing/ScriptedEngine.h"
#include "tvcommon.pb.h"
#include "tvcore.pb.h"

namespace velqor::proxycore {

// The core's behaviour behind its gRPC services: the state machine
// (STOPPED, STARTING, STARTED, STOPPING), the options document, profile
// parsing, WARP-shaped credentials, the outbound groups with their selection
// and delays, and the log. A start runs the configuration's outbounds on a
// proxy engine (v2ray, or the scripted one of tests); latency tests run
// right after each start, every "url-test-interval" and on request, on a
// worker thread of the core, and "auto" follows the lowest delay.
// Thread-safe: the server calls it from its own threads. Streams are feeds
// that first get the current state (logs: only what comes next) and then
// every change.
class CoreEngine {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // What tests put in place of the real parts; each one left empty is the
    // real one (v2ray, the desktop's own proxy setting, the steady clock).
    struct Parts {
        std::unique_ptr<ProxyEngine> engine;
        std::shared_ptr<DesktopProxySetting> desktop;
        Clock clock;
    };

    CoreEngine(CoreDirectories directories, bool debug);
    CoreEngine(CoreDirectories directories, bool debug, Parts parts);
    ~CoreEngine();
    CoreEngine(const CoreEngine&) = delete;
    CoreEngine& operator=(const CoreEngine&) = delete;

    void configure(CoreDirectories directories, bool debug);

    tvcore::CoreInfoResponse start(const tvcore::StartRequest& request);
    tvcore::CoreInfoResponse restart(const tvcore::StartRequest& request);
    tvcore::CoreInfoResponse stop();
    tvcore::CoreInfoResponse changeSettings(const std::string& optionsJson);
    tvcore::ParseResponse parse(const tvcore::ParseRequest& request);
    tvcore::WarpGenerationResponse generateWarp(const tvcore::GenerateWarpConfigRequest& request);
    tvcommon::Response selectOutbound(const std::string& groupTag, const std::string& outboundTag);
    tvcommon::Response urlTest(const std::string& tag);

    std::shared_ptr<Feed<tvcore::CoreInfoResponse>> watchStatus();
    std::shared_ptr<Feed<tvcore::LogMessage>> watchLogs(tvcore::LogLevel minimum);
    // `mainOnly`: the main group alone, with the chosen outbound first
    // (MainOutboundsInfo); otherwise every group (OutboundsInfo).
    std::shared_ptr<Feed<tvcore::OutboundGroupList>> watchGroups(bool mainOnly);

    void log(tvcore::LogLevel level, const std::string& message);

    // Ends every open feed (the server is going away); later watches get
    // ended feeds.
    void close();

    // Delay the scripted engine reports for an outbound, in milliseconds.
    static std::int32_t delayFor(const std::string& tag);

    // The v2ray child of the running core, or 0.
    pid_t enginePid() const { return v2ray_ != nullptr ? v2ray_->childPid() : 0; }

    // How long one latency test may take.
    static constexpr std::chrono::milliseconds testLimit{5000};
    // Latency tests running at once in a round. sing-box's and Clash.Meta's
    // URL tests run ten at a time too: enough that a round over a thousand
    // working servers takes about a second, few enough that the servers of
    // a large subscription (often thousands of links to a handful of
    // hosts) see no burst of handshakes from one client, and that the
    // core's descriptors and threads stay the same whatever the size.
    static constexpr std::size_t probesAtOnce = 10;
    // While a round runs, the groups are published at most this often.
    static constexpr std::chrono::milliseconds publishSpacing{250};
    // An engine that exits again this soon after being started again ends
    // the run.
    static constexpr std::chrono::seconds restartSpacing{30};
    // The exit address lookup: an http:// URL answering JSON with "ip" and,
    // where known, "country_code", "org", "asn", "region" and "city"; fetched
    // through each outbound that passed a test. None set: no lookup.
    static constexpr auto ipLookupVariable = "VELQOR_CORE_IP_LOOKUP_URL";

  private:
    struct Proxy {
        ProxyOutbound outbound;
        nlohmann::ordered_json config;
        std::string unsupported;  // why it cannot be used; "" when it can
        std::int32_t delay = 0;
        std::int64_t testedAt = 0;  // seconds since the epoch; 0 = never
        std::optional<tvcore::IpInfo> ip;
    };
    struct LogWatch {
        std::weak_ptr<Feed<tvcore::LogMessage>> feed;
        tvcore::LogLevel minimum;
    };
    struct GroupWatch {
        std::weak_ptr<Feed<tvcore::OutboundGroupList>> feed;
        bool mainOnly;
    };

    static constexpr auto mainGroup = "select";
    static constexpr auto autoGroup = "auto";

    // Each needs lifecycle_ held, not mutex_.
    tvcore::CoreInfoResponse startRunning(const tvcore::StartRequest& request);
    // Drops what belongs to the run that just ended; the engine is stopped.
    void forgetRunLocked();
    // Puts the desktop proxy back, stops the engine and forgets the run;
    // takes the state lock itself.
    void endRun();
    void stopRunning();
    // On the worker: starts the engine again once in `restartSpacing`,
    // otherwise (or when that fails) ends the run with `words`.
    void engineExited(std::uint64_t generation, const std::string& words);
    // On the worker: points the desktop at `port` while run `generation` is
    // still the started one.
    void engageSystemProxy(std::uint64_t generation, int port);

    // The steps of a start; each needs mutex_ held. A failed step logs
    // why, stops the core and gives the answer.
    tvcore::CoreInfoResponse failStartLocked(tvcore::MessageType type, const std::string& message);
    tl::expected<nlohmann::ordered_json, tvcore::CoreInfoResponse> readConfigurationLocked(
        const std::string& path);
    // Every proxy outbound of `configuration`, each with why `engine`
    // cannot carry it, if so; those reasons are added to `refused`.
    static std::vector<Proxy> proxiesOf(const nlohmann::ordered_json& configuration,
                                        const ProxyEngine& engine, std::string* refused);
    // The engine's plan from the options, for `proxies`; sets the latency
    // rounds' URL and interval.
    ProxyEngine::Plan planLocked(const std::vector<Proxy>& proxies);
    // Once `engine` runs: the run's outbounds, route, desktop proxy and
    // first round.
    tvcore::CoreInfoResponse beginRunLocked(ProxyEngine* engine, std::vector<Proxy> proxies,
                                            const ProxyEngine::Plan& plan);

    // Each needs mutex_ held.
    tvcore::CoreInfoResponse infoLocked() const;
    void routeLocked();
    // `tag`: one outbound's tag, or "" for all. Scripted delays are applied
    // at once (and published when `publish`); real tests go to the worker.
    void requestTestsLocked(const std::string& tag, bool publish);
    void applyTestsLocked(const std::vector<std::pair<std::size_t, std::int32_t>>& results,
                          bool publish);
    void setStateLocked(tvcore::CoreStates state, tvcore::MessageType type,
                        const std::string& message);
    void logLocked(tvcore::LogLevel level, const std::string& message);
    // Has the worker point the desktop's proxy at the mixed port when the
    // options ask for it (`started`); otherwise puts it back at once.
    void followSystemProxyLocked(bool started);
    void publishGroupsLocked();
    tvcore::OutboundGroupList groupsLocked(bool mainOnly) const;
    const Proxy* bestLocked() const;
    tvcore::OutboundInfo infoOf(const Proxy& proxy, std::size_t index) const;
    static std::int64_t secondsNow();  // since the epoch

    void work();
    void test();
    void runTests(std::unique_lock<std::mutex>& lock);
    void lookUpAddresses(std::unique_lock<std::mutex>& lock, std::uint64_t generation);

    mutable std::mutex mutex_;
    CoreDirectories directories_;
    bool debug_ = false;
    bool closed_ = false;
    tvcore::CoreStates state_ = tvcore::STOPPED;
    tvcore::MessageType lastType_ = tvcore::EMPTY;
    std::string lastMessage_;
    nlohmann::ordered_json options_ = nlohmann::ordered_json::object();
    std::vector<Proxy> proxies_;
    std::string selected_;
    std::vector<std::weak_ptr<Feed<tvcore::CoreInfoResponse>>> statusFeeds_;
    std::vector<LogWatch> logFeeds_;
    std::vector<GroupWatch> groupFeeds_;
    BoxLog boxLog_;
    SystemProxy systemProxy_;

    // The worker: queued tasks, and latency tests when they are due.
    std::condition_variable workerWake_;
    std::deque<std::function<void()>> tasks_;
    std::optional<std::chrono::steady_clock::time_point> nextTests_;
    std::set<std::string> testTags_;  // "" = every outbound
    std::chrono::seconds testInterval_{600};
    std::string testUrl_;
    std::uint64_t generation_ = 0;  // changes with every start and stop
    bool quitting_ = false;
    std::condition_variable testerWake_;
    // When the engine of this run was last started again.
    std::optional<std::chrono::steady_clock::time_point> engineRestartedAt_;
    std::uint64_t engineExits_ = 0;
    Clock clock_;

    std::mutex lifecycle_;  // one start, stop or restart at a time
    std::unique_ptr<ScriptedEngine> scripted_;
    std::unique_ptr<ProxyEngine> main_;  // v2ray, or the one a test gave
    V2rayEngine* v2ray_ = nullptr;       // main_ when it is v2ray
    ProxyEngine* engine_ = nullptr;      // the running one
    std::thread worker_;
    std::thread tester_;
};

}  // namespace velqor::proxycore
