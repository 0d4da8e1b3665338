#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "front/ProxyAddress.h"

namespace velqor::testing {

// Loopback sockets as a test drives them: every wait bounded (10 s).
struct LoopbackSocket {
    static int connectTo(int port, const char* address = "127.0.0.1") {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, address, &to.sin_addr);
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    static bool say(int fd, const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // What arrives on `fd` until `count` bytes, its end or 10 s.
    static std::string hear(int fd, std::size_t count) {
        std::string heard;
        char buffer[4096];
        while (heard.size() < count) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 10000) != 1) {
                break;
            }
            const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - heard.size()), 0);
            if (n <= 0) {
                break;
            }
            heard.append(buffer, static_cast<std::size_t>(n));
        }
        return heard;
    }

    // What arrives until `marker` has come (included), its end or 10 s.
    static std::string hearUntil(int fd, const std::string& marker) {
        std::string heard;
        char c = 0;
        while (heard.find(marker) == std::string::npos) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 10000) != 1 || recv(fd, &c, 1, 0) != 1) {
                break;
            }
            heard += c;
        }
        return heard;
    }

    enum class End { eof, reset, none };
    // How `fd`'s stream ends, reading past whatever still comes (10 s).
    static End endOf(int fd) {
        char buffer[65536];
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 10000) != 1) {
                return End::none;
            }
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n == 0) {
                return End::eof;
            }
            if (n < 0) {
                return errno == ECONNRESET ? End::reset : End::none;
            }
        }
    }
};

// The engine's trojan inbound as the front sees it: a loopback listener
// whose streams the test reads and answers itself.
class FakeTrojanEngine {
  public:
    struct Request {
        std::string key;
        int command = 0;
        proxycore::ProxyAddress destination;
    };

    FakeTrojanEngine() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(fd_, 64) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~FakeTrojanEngine() {
        for (const int fd : accepted_) {
            close(fd);
        }
        close(fd_);
    }
    FakeTrojanEngine(const FakeTrojanEngine&) = delete;
    FakeTrojanEngine& operator=(const FakeTrojanEngine&) = delete;

    int port() const { return port_; }

    // A SOCKS5 greeting without authentication and a CONNECT to `to`, and
    // the front's answers to them when it takes the request.
    static std::string socksConnect(const proxycore::ProxyAddress& to) {
        std::string request{5, 1, 0, 5, 1, 0};
        to.appendTo(request);
        return request;
    }
    static std::string socksAccepted() { return std::string{5, 0, 5, 0, 0, 1, 0, 0, 0, 0, 0, 0}; }

    // The next stream the front opened (closed with this object), or -1
    // after 10 s.
    int accept() {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 10000) != 1) {
            return -1;
        }
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            const timeval limit{10, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            accepted_.push_back(fd);
        }
        return fd;
    }

    // Whether a stream waits to be accepted right now.
    bool waiting() const {
        pollfd ready{fd_, POLLIN, 0};
        return poll(&ready, 1, 0) == 1;
    }

    // Reads a request's head, exactly, from a stream the front opened.
    static std::optional<Request> readHeader(int fd) {
        Request request;
        const auto exactly = [fd](std::size_t count) { return LoopbackSocket::hear(fd, count); };
        request.key = exactly(56);
        if (request.key.size() != 56 || exactly(2) != "\r\n") {
            return std::nullopt;
        }
        const auto command = exactly(1);
        const auto type = exactly(1);
        if (command.size() != 1 || type.size() != 1) {
            return std::nullopt;
        }
        request.command = static_cast<unsigned char>(command[0]);
        std::string address = type;
        if (type[0] == 3) {
            const auto length = exactly(1);
            if (length.size() != 1) {
                return std::nullopt;
            }
            address += length + exactly(static_cast<unsigned char>(length[0]) + 2U);
        } else {
            address += exactly(type[0] == 4 ? 18 : 6);
        }
        std::size_t used = 0;
        if (proxycore::ProxyAddress::read(address, request.destination, used) !=
                proxycore::ProxyAddress::Read::complete ||
            exactly(2) != "\r\n") {
            return std::nullopt;
        }
        return request;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> accepted_;
};

}  // namespace velqor::testing
