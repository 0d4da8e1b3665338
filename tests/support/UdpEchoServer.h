/*
 * The constructor settles the port before it starts the thread, so port() can be read as soon as
 * the object exists; it stays 0 when binding failed. After that the caller and the thread share
 * the descriptor and two atomics, which is why no lock is needed.
 */
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace velqor::testing {

// A UDP server on 127.0.0.1 at a free port that sends every datagram back
// to where it came from, on a thread of its own; counts what it received.
class UdpEchoServer {
  public:
    UdpEchoServer() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~UdpEchoServer() {
        // The loop sees the flag within one poll timeout of 100 ms, and the join comes before
        // close so that the thread never uses a closed descriptor.
        running_ = false;
        thread_.join();
        close(fd_);
    }
    UdpEchoServer(const UdpEchoServer&) = delete;
    UdpEchoServer& operator=(const UdpEchoServer&) = delete;

    int port() const { return port_; }
    int received() const { return received_.load(); }

  private:
    void serve() {
        // UDP over IPv4 carries at most 65507 bytes, so no datagram is cut short here.
        char buffer[65536];
        while (running_) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, 100) != 1) {
                continue;
            }
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) {
                continue;
            }
            // Counted before the echo leaves, so a client that holds its reply is already included
            // in received().
            ++received_;
            sendto(fd_, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from),
                   length);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{true};
    std::atomic<int> received_{0};
    std::thread thread_;
};

}  // namespace velqor::testing
