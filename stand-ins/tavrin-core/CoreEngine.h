#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BoxLog.h"
#include "ConfigParser.h"
#include "CoreDirectories.h"
#include "Feed.h"
#include "systemproxy/SystemProxy.h"
#include "tvcommon.pb.h"
#include "tvcore.pb.h"

namespace velqor::standin {

// The stand-in core's behaviour behind its gRPC services: the state machine
// (STOPPED, STARTING, STARTED, STOPPING), the options document, profile
// parsing, WARP-shaped credentials, the outbound groups with their selection
// and delays, and the log. Thread-safe: the server calls it from its own
// threads. Streams are feeds that first get the current state (logs: only
// what comes next) and then every change.
class CoreEngine {
  public:
    CoreEngine(CoreDirectories directories, bool debug);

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

    // Delay the stand-in reports for an outbound, in milliseconds.
    static std::int32_t delayFor(const std::string& tag);

  private:
    struct Proxy {
        ProxyOutbound outbound;
        std::int32_t delay = 0;
        std::int64_t testedAt = 0;  // seconds since the epoch; 0 = never
    };
    struct LogWatch {
        std::weak_ptr<Feed<tvcore::LogMessage>> feed;
        tvcore::LogLevel minimum;
    };
    struct GroupWatch {
        std::weak_ptr<Feed<tvcore::OutboundGroupList>> feed;
        bool mainOnly;
    };

    // Each needs mutex_ held.
    tvcore::CoreInfoResponse infoLocked() const;
    tvcore::CoreInfoResponse startLocked(const tvcore::StartRequest& request);
    void stopLocked();
    void setStateLocked(tvcore::CoreStates state, tvcore::MessageType type,
                        const std::string& message);
    void logLocked(tvcore::LogLevel level, const std::string& message);
    // Points the desktop's proxy at the mixed port when the options ask for
    // it (`started`), or puts it back.
    void followSystemProxyLocked(bool started);
    void publishGroupsLocked();
    tvcore::OutboundGroupList groupsLocked(bool mainOnly) const;
    const Proxy* bestLocked() const;
    tvcore::OutboundInfo infoOf(const Proxy& proxy) const;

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
};

}  // namespace velqor::standin
