#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velqor::standin {

// The core's local proxy port, answering SOCKS5 and HTTP proxy requests on
// one port. It reads nothing of a request but its first byte: 5 is SOCKS5,
// anything else HTTP; then it relays the connection as it is to the private
// SOCKS or HTTP inbound of the outbound chosen at that moment, and counts the
// bytes both ways for that outbound. One thread serves every connection;
// relay buffers are taken only while the far side cannot keep up. When the
// process runs out of descriptors it stops accepting for a while instead of
// spinning.
class MixedPortFront {
  public:
    struct Target {
        int socksPort = 0;
        int httpPort = 0;
        std::size_t counter = 0;  // which outbound's traffic this is
    };
    struct Counts {
        std::int64_t upload = 0;
        std::int64_t download = 0;
    };

    MixedPortFront();
    ~MixedPortFront();
    MixedPortFront(const MixedPortFront&) = delete;
    MixedPortFront& operator=(const MixedPortFront&) = delete;

    // Listens on `host`:`port` and serves until `stop`, with `counters`
    // outbounds to count for; "" on success, else why not.
    std::string listen(const std::string& host, int port, std::size_t counters);
    // Closes the port and every connection.
    void stop();

    // Where new connections go; none (ports 0): they are closed.
    void setTarget(const Target& target);
    Counts counts(std::size_t counter) const;
    // Connections open right now.
    std::size_t openConnections() const;
    // Whether accepting rests because the process ran out of descriptors.
    bool acceptPaused() const;

  private:
    struct Connection;
    struct Side;

    void serve();
    void accept();
    void handle(Side* side, std::uint32_t events);
    void relay(Connection* connection, bool fromClient);
    void close(Connection* connection);

    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<bool> acceptPaused_{false};
    std::thread thread_;

    mutable std::mutex targetMutex_;
    Target target_;

    std::unique_ptr<std::atomic<std::int64_t>[]> uploads_;
    std::unique_ptr<std::atomic<std::int64_t>[]> downloads_;
    std::size_t counters_ = 0;

    std::vector<std::unique_ptr<Connection>> connections_;
    std::atomic<std::size_t> open_{0};
    std::unique_ptr<char[]> buffer_;
};

}  // namespace velqor::standin
