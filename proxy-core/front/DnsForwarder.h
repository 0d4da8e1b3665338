#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "front/DnsUpstream.h"

namespace velqor::proxycore {

// Answers the machine's DNS in VPN mode: the tunnel's rules redirect UDP and
// TCP port 53 to the core's port, and the core hands those queries here. Each
// query is asked of the upstream ("remote-dns-address") over a stream that
// the dial function opens, through the selected outbound, and the answer goes
// back to the asking program as it came. A query that cannot be answered in
// time is answered with a server failure, so the program gives up at once.
//
// Limits: at most `maxInFlight` UDP queries and TCP clients at once (one more
// is answered with a server failure, or closed, at once), each answer within
// `answerLimitMs`, messages of at most 65,535 bytes, and a TCP client that
// sends nothing for `idleLimitMs` or has asked `maxQueriesPerStream` queries
// is closed.
class DnsForwarder {
  public:
    // Opens a stream to `host`:`port` through the selected outbound and gives
    // its connected descriptor (the forwarder closes it), or -1; it must
    // return within the answer limit. Called on the forwarder's threads.
    using Dial = std::function<int(const std::string& host, int port)>;

    struct Limits {
        int answerLimitMs = 5000;
        int idleLimitMs = 10000;
        std::size_t maxInFlight = 64;
        int maxQueriesPerStream = 100;
    };

    explicit DnsForwarder(Dial dial);
    DnsForwarder(Dial dial, Limits limits);
    ~DnsForwarder();
    DnsForwarder(const DnsForwarder&) = delete;
    DnsForwarder& operator=(const DnsForwarder&) = delete;

    // The server to ask from now on; nothing: every query fails.
    void setUpstream(std::optional<DnsUpstream> upstream);

    // Answers one query (a DNS message); a server failure when the upstream
    // does not answer it. Empty for a message that is no query.
    std::string answer(const std::string& query);

    // Takes DNS over UDP on `host`:`port` ("127.0.0.1" or "::1"); "" when
    // listening, else why not.
    std::string listenUdp(const std::string& host, int port);
    // The same on each of `hosts`, all or none.
    std::string listenUdp(const std::vector<std::string>& hosts, int port);

    // Serves one TCP client that sends length-prefixed queries (RFC 1035,
    // 4.2.2) on a thread of its own, and closes `fd` when done.
    void serveStream(int fd);

    // Stops taking queries, ends the TCP clients' streams and waits for the
    // queries under way (each bounded by the answer limit).
    void stop();

    std::size_t inFlight() const { return inFlight_; }
    // The UDP port taken by `listenUdp` (the one the system picked for 0).
    int udpPort() const;

  private:
    bool enter();
    void leave();
    void serveUdp();
    // Takes one datagram from `fd` and answers it.
    void receiveQuery(int fd, std::string& buffer);
    // `query` answered, counted in flight by the caller.
    std::string answerEntered(const std::string& query);
    std::string ask(const DnsUpstream& upstream, const std::string& query);

    Dial dial_;
    Limits limits_;
    mutable std::mutex mutex_;
    std::optional<DnsUpstream> upstream_;
    std::condition_variable idle_;
    std::atomic<std::size_t> inFlight_{0};
    std::atomic<bool> stopping_{false};
    std::vector<int> udpFds_;
    // The TCP clients' descriptors being served (under `mutex_`).
    std::unordered_set<int> streams_;
    int wakeFd_ = -1;
    std::thread udpThread_;
};

}  // namespace velqor::proxycore
