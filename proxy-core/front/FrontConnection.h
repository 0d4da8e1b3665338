#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "front/HttpBodyFraming.h"
#include "front/ProxyAddress.h"
#include "front/SocketAddress.h"
#include "front/Socks5Handshake.h"
#include "front/TrojanRequest.h"

namespace velqor::proxycore {

// One client of the mixed port, on the front's thread: it answers the
// client's SOCKS5 or HTTP proxy request itself, then carries the stream
// to the engine's trojan inbound as the outbound chosen at that moment (a
// tunnel both ways, HTTP requests one after another, or SOCKS5 datagrams
// framed on the stream) and counts its bytes for that outbound. A
// connection the VPN mode's rules redirected asks nothing and is carried
// to its original destination at once. Each of its sockets is registered with the front's epoll
// set, edge-triggered, pointing at one of its endpoints.
class FrontConnection {
  public:
    using Clock = std::chrono::steady_clock;

    // What every connection of one front shares.
    struct Shared {
        int epollFd = -1;
        sockaddr_in engine{};
        // keys[i]: the trojan key of outbound i, "" when it is not carried.
        std::vector<std::string> keys;
        std::atomic<std::size_t> target{noTarget};
        std::unique_ptr<std::atomic<std::int64_t>[]> uploads;
        std::unique_ptr<std::atomic<std::int64_t>[]> downloads;
        // Asked when the engine ends a stream: a false answer (it died)
        // turns that end into a reset. None: alive.
        std::function<bool()> engineAlive;
        // A pipe the tunnels splice through, empty between transfers; -1
        // when there is none (then they copy through `buffer`).
        int pipeRead = -1;
        int pipeWrite = -1;
        std::size_t pipeSize = 0;
        std::unique_ptr<char[]> buffer;
        std::size_t bufferSize = 0;
        Clock::time_point now;
        // Descriptors the connections hold, and the most they may.
        std::size_t descriptors = 0;
        std::size_t descriptorBudget = 0;
    };
    static constexpr std::size_t noTarget = static_cast<std::size_t>(-1);

    enum class Role : std::uint8_t { client, engine, datagrams };
    struct Endpoint {
        FrontConnection* owner = nullptr;
        Role role = Role::client;
    };

    FrontConnection(Shared& shared, int clientFd);
    ~FrontConnection();
    FrontConnection(const FrontConnection&) = delete;
    FrontConnection& operator=(const FrontConnection&) = delete;

    // For a connection the tunnel's rules redirected here: no request to
    // read, it goes at once to `destination`, through the engine as the
    // outbound chosen now or, when `direct`, straight there (uncounted).
    // Its client hears a reset when that fails.
    void carryRedirected(const SocketAddress& destination, bool direct);

    void onEvent(const Endpoint& endpoint, std::uint32_t events);
    // Resets the client and the engine side: both see an error, not an end.
    void abort();

    bool closed() const { return stage_ == Stage::closed; }
    // Still before the end of its first request.
    bool handshaking() const { return !requestRead_ && !closed(); }
    Clock::time_point since() const { return since_; }
    Clock::time_point lastActive() const { return lastActive_; }

  private:
    enum class Stage {
        first,      // before the first byte
        socks,      // SOCKS5 greeting and request
        httpHead,   // an HTTP request head
        dialing,    // connecting to the engine
        tunnel,     // both ways as they come
        http,       // HTTP requests and their answers, one at a time
        datagrams,  // a UDP association
        ending,     // our last bytes to the client, then our end; its end closes
        closed,
    };
    // What a finished connection to the engine goes on to.
    enum class Then { socksTunnel, httpTunnel, socksDatagrams, httpRequest, redirected };

    struct Side {
        int fd = -1;
        std::string out;  // bytes for this side not yet written
        std::size_t written = 0;
        bool ended = false;      // it ended what it sends
        bool shut = false;       // we ended what we send it
        bool congested = false;  // it could not take the last move at once
        bool pending() const { return written < out.size(); }
    };

    void onClientReadable();
    void onClientWritable();
    void onEngineReadable();
    void onEngineWritable();

    void readHandshake();
    void handleFirst();
    void handleSocks();
    void handleHttpHead();
    void refuse(std::string reply);
    bool chooseTarget();
    // `first`: bytes that follow the trojan head at once.
    void dial(const ProxyAddress& destination, TrojanRequest::Command command, Then then,
              std::string_view first = {});
    // Connects the other side (the engine, or for a direct connection its
    // destination) to `to` and sends it `head` once connected.
    void connectEngine(const sockaddr* to, socklen_t length, std::string head);
    void engineConnected();
    void dialFailed();
    // What the client hears once its request is taken.
    std::string successReply() const;
    void startTunnel();

    // Moves what `from` has to the other side until one has to wait.
    void pump(bool fromClient);
    // Writes the side's queued bytes; false while some are left or on error.
    bool flush(Side& side);
    enum class Got { bytes, none, end, failed };
    // One read of at most `most` bytes from `side`, appended to `into`;
    // on failure the connection is aborted.
    Got receive(Side& side, std::string& into, std::size_t most);
    // Reads `count` bytes out of the shared pipe, into `into` or nowhere.
    void drainPipe(std::string* into, std::size_t count);
    bool engineAlive() const;
    // The engine ended cleanly: an end where it lives, a reset where it died.
    void engineEnded();

    void startRequest();
    void carryRequestBody();
    void carryResponse();
    bool takeResponseBytes(const char* data, std::size_t count);
    void responseDone();
    void nextRequest();
    void endWhenFlushed();

    bool openDatagrams(const ProxyAddress& claimed);
    void onDatagramsFromClient();
    void carryDatagramsFromEngine();

    void closeEngine();
    void closeAll(bool reset);
    void watch(int fd, Role role, std::uint32_t events);
    void countUp(std::size_t bytes);
    void countDown(std::size_t bytes);

    Shared& shared_;
    Endpoint clientEndpoint_;
    // A new stream to the engine takes the other one: events of a stream
    // closed earlier in the same round of the loop then point elsewhere.
    Endpoint engineEndpoints_[2];
    int engineEndpoint_ = 0;
    Endpoint datagramsEndpoint_;
    Stage stage_ = Stage::first;
    Then then_ = Then::socksTunnel;
    Side client_;
    Side engine_;
    std::string inbox_;        // client bytes not yet used
    std::string engineInbox_;  // engine bytes not yet used (answer heads, datagrams)
    Socks5Handshake socks_;
    std::size_t counter_ = 0;
    bool requestRead_ = false;
    bool direct_ = false;    // its other side is the destination itself
    bool answered_ = false;  // the client heard success before the engine took it
    Clock::time_point since_;
    Clock::time_point lastActive_;

    // HTTP requests.
    bool requestOpen_ = false;   // its body is still coming
    bool responseOpen_ = false;  // its answer is still coming
    bool responseHeadDone_ = false;
    bool headOnly_ = false;
    bool upgrade_ = false;
    bool clientKeepAlive_ = false;
    bool closeAfterResponse_ = false;
    bool engineReusable_ = false;
    HttpBodyFraming requestBody_;
    HttpBodyFraming responseBody_;
    std::string engineAuthority_;
    std::size_t engineCounter_ = 0;
    ProxyAddress requestDestination_;
    std::string requestForward_;

    // The UDP association.
    int datagramsFd_ = -1;
    sockaddr_in clientPeer_{};
    bool clientLocked_ = false;
    sockaddr_in datagramsBound_{};
};

}  // namespace velqor::proxycore
