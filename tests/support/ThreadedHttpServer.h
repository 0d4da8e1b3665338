#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velqor::testing {

// A plain HTTP/1.1 server on 127.0.0.1 at a free port that answers on its
// own threads, for clients that block the test's thread (the core's front,
// latency tests, benchmarks). "GET /bytes/<n>" answers n bytes; any other
// request "ok". One request per connection. Records each request's target.
// Also stands in for the core's engine behind its front (see skipTrojanHead).
// Header-only, without Qt: benchmarks use it too.
class ThreadedHttpServer {
  public:
    ThreadedHttpServer() {
        listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listenFd_, 128) == 0 &&
            getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~ThreadedHttpServer() {
        running_ = false;
        shutdown(listenFd_, SHUT_RDWR);
        acceptor_.join();
        close(listenFd_);
        // Joined without the lock: a worker still answering takes it.
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
        }
        for (auto& worker : workers) {
            worker.join();
        }
    }
    ThreadedHttpServer(const ThreadedHttpServer&) = delete;
    ThreadedHttpServer& operator=(const ThreadedHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_.load(); }
    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

  private:
    void acceptLoop() {
        while (running_) {
            pollfd fd{listenFd_, POLLIN, 0};
            if (poll(&fd, 1, 200) <= 0) {
                continue;
            }
            const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            const timeval limit{10, 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, client] { answer(client); });
        }
    }

    void answer(int fd) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) {
                close(fd);
                return;
            }
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                close(fd);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        skipTrojanHead(request);
        const auto firstSpace = request.find(' ');
        const auto secondSpace = request.find(' ', firstSpace + 1);
        std::string target = firstSpace == std::string::npos || secondSpace == std::string::npos
                                 ? std::string()
                                 : request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        // Through a proxy the target is absolute: keep the path.
        if (target.rfind("http://", 0) == 0) {
            const auto slash = target.find('/', 7);
            target = slash == std::string::npos ? "/" : target.substr(slash);
        }
        {
            std::lock_guard lock(mutex_);
            targets_.push_back(target);
        }
        ++requests_;
        std::uint64_t size = 2;
        if (target.rfind("/bytes/", 0) == 0) {
            size = std::stoull(target.substr(7));
        }
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
            "Content-Length: " +
            std::to_string(size) + "\r\nConnection: close\r\n\r\n";
        if (!sendAll(fd, head.data(), head.size())) {
            close(fd);
            return;
        }
        if (target.rfind("/bytes/", 0) != 0) {
            sendAll(fd, "ok", 2);
        } else {
            std::vector<char> chunk(256 * 1024, 'x');
            while (size > 0) {
                const std::size_t part = size < chunk.size() ? size : chunk.size();
                if (!sendAll(fd, chunk.data(), part)) {
                    break;
                }
                size -= part;
            }
        }
        shutdown(fd, SHUT_WR);
        while (recv(fd, buffer, sizeof buffer, 0) > 0) {
        }
        close(fd);
    }

    // A request may come after the head of a trojan request (the core's
    // front speaking to its engine, with this server standing in for it):
    // 56 hex digits, CRLF, a command, the destination, CRLF.
    static void skipTrojanHead(std::string& request) {
        if (request.size() < 60 || request.compare(56, 2, "\r\n") != 0 ||
            request.find_first_not_of("0123456789abcdef") < 56) {
            return;
        }
        const auto type = static_cast<unsigned char>(request[59]);
        const std::size_t address = type == 1   ? 4
                                    : type == 4 ? 16
                                                : 1 + static_cast<unsigned char>(request[60]);
        request.erase(0, 60 + address + 2 + 2);
    }

    static bool sendAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> running_{true};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace velqor::testing
