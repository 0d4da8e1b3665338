#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "front/DnsForwarder.h"
#include "front/DnsUpstream.h"
#include "front/FrontConnection.h"
#include "front/RedirectPolicy.h"

namespace velqor::proxycore {

// The core's local proxy port, answering SOCKS5 (CONNECT, UDP ASSOCIATE)
// and HTTP proxy requests (CONNECT and absolute http:// requests) on one
// port. It answers each request itself and carries the connection to the
// engine's one trojan inbound, as the outbound chosen at that moment (its
// key: the engine routes by it), counting the bytes both ways for that
// outbound. One thread serves every connection.
//
// Under abuse it holds: a client that has not finished its first request
// within the handshake limit is closed; a relayed connection with no
// traffic either way for the idle limit is reset; connections are capped
// so that the process keeps descriptors of its own (each takes two here
// and two in the engine; a UDP association one more here), and at the cap
// a new client takes the place of the oldest one still in its handshake,
// else of the relayed one idle the longest (when idle for the handshake
// limit at least), else waits to be accepted. When the process runs out of
// descriptors all the same, accepting rests a while instead of spinning.
//
// In VPN mode the tunnel's rules redirect the machine's TCP connections and
// its DNS (UDP and TCP port 53) here; the front also listens on [::1] and
// takes DNS datagrams on both loopback addresses at its port. A connection
// the rules redirected is told by its original destination as soon as it is
// accepted (its server may be one that speaks first) and asks nothing: DNS
// is answered through the outbound chosen at that moment, and the rest is
// carried through it, connected directly or refused as the redirect options
// say. The same cap and deadlines hold for it.
class MixedPortFront {
  public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        // The engine's trojan inbound on 127.0.0.1.
        int enginePort = 0;
        // keys[i]: the trojan key of outbound i; "" when it is not carried.
        std::vector<std::string> keys;
        // Asked on the front's thread when the engine ends a stream: false
        // (it died) turns that end into a reset at the client. None: alive.
        std::function<bool()> engineAlive;
        // The time; none: the steady clock. Tests move a fake one and call
        // `recheckDeadlines`.
        std::function<Clock::time_point()> clock;
        std::chrono::milliseconds handshakeLimit{10'000};
        std::chrono::milliseconds idleLimit{300'000};
        // Descriptors the cap leaves to the rest of the process.
        std::size_t reservedDescriptors = 128;
    };
    struct Counts {
        std::int64_t upload = 0;
        std::int64_t download = 0;
    };

    MixedPortFront();
    ~MixedPortFront();
    MixedPortFront(const MixedPortFront&) = delete;
    MixedPortFront& operator=(const MixedPortFront&) = delete;

    // Listens on `host`:`port` and serves until `stop`; "" on success,
    // else why not.
    std::string listen(const std::string& host, int port, Settings settings);
    // Resets every connection and closes the port.
    void stop();
    // Resets every connection (relayed or not): their clients see an
    // error, not an end. For when the engine behind them failed or goes.
    void abortAll();

    // What redirected connections to the LAN and to IPv6 addresses do.
    void setRedirect(RedirectPolicy::Options options);
    // The DNS server that redirected queries are asked of; none: they fail.
    void setDnsUpstream(std::optional<DnsUpstream> upstream);

    // Where new connections go: an outbound's index; none: they are refused.
    void setTarget(std::optional<std::size_t> outbound);
    Counts counts(std::size_t outbound) const;
    // Client connections open right now.
    std::size_t openConnections() const;
    // Whether accepting rests (the cap, or no descriptors left).
    bool acceptPaused() const;
    // How many relayed connections the descriptors allow at once.
    std::size_t connectionCap() const;
    // Has the front look at its clock now (after a fake clock moved).
    void recheckDeadlines();

  private:
    void serve();
    void acceptClients();
    // Takes one accepted client: a proxy client, DNS or a redirected one.
    void take(int fd);
    // A stream to `host`:`port` through the outbound chosen now (its trojan
    // head sent), or -1. Called on the DNS forwarder's threads.
    int dialOutbound(const std::string& host, int port);
    bool admit();
    bool evictOne();
    void pauseAccepting();
    void resumeAccepting();
    void checkDeadlines();
    void abortEverything();
    Clock::time_point now() const;
    void wake();

    int listenFd_ = -1;
    int listen6Fd_ = -1;  // [::1], when the machine has IPv6
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<bool> acceptPaused_{false};
    bool outOfDescriptors_ = false;
    std::thread thread_;
    Settings settings_;
    // Under the mutex: the options, and `dns_` where another thread sets
    // its upstream (`listen` and `stop` change it while the front's thread
    // does not run).
    mutable std::mutex redirectMutex_;
    RedirectPolicy::Options redirect_;
    std::optional<DnsUpstream> dnsUpstream_;
    std::unique_ptr<DnsForwarder> dns_;
    std::atomic<std::size_t> cap_{0};

    FrontConnection::Shared shared_;
    std::unordered_map<FrontConnection*, std::unique_ptr<FrontConnection>> connections_;
    std::vector<FrontConnection*> endedThisRound_;
    std::atomic<std::size_t> open_{0};
    Clock::time_point nextDeadline_;

    // Requests from other threads, done on the front's own.
    std::mutex commandMutex_;
    std::condition_variable commandDone_;
    std::uint64_t abortsAsked_ = 0;
    std::uint64_t abortsDone_ = 0;
};

}  // namespace velqor::proxycore
