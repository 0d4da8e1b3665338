/*
 * Measures how soon a client behind a proxy sees the end of a response that only a connection
 * close can mark. The benchmark brings up a small web server, a local VLESS server and the core,
 * then repeats one fetch in sequence and sorts the times for the median and the maximum. A fetch
 * is valid only if its bytes match the expected replies and page exactly, and a single invalid one
 * ends the run with an error.
 */
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/CoreEngine.h"
#include "support/LocalV2rayServer.h"

// A page whose end is the server's close (HTTP/1.0 without a length, 13
// bytes of body), read to the end of the stream through the core's mixed
// port by SOCKS5, on Debian's v2ray and a local VLESS server: the time from
// the connect to the end of the stream, median of 51. Target: 50 ms at most.
// velqor-bench --benchmark_filter=BM_CloseDelimitedPage

namespace {
namespace closedpage {

using Clock = std::chrono::steady_clock;
using velqor::proxycore::CoreEngine;
using velqor::testing::LocalV2rayServer;

// An odd count gives a true middle value: after sorting, index 51 / 2 = 25 has 25 times on either
// side.
constexpr int kFetches = 51;
constexpr double kTargetMs = 50;
const std::string kPage = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nHello, world!";

// Answers every connection with kPage once the request's headers are in,
// then closes.
class ClosingServer {
  public:
    ClosingServer() {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port in the zeroed address is 0, so the kernel picks a free one; getsockname then
        // reads it back for port().
        bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        listen(listen_, 64);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ClosingServer() {
        // The flag is set before the shutdown, so that the accept loop, once woken, sees it and
        // leaves. The socket is closed only after the join, because until then the loop may still
        // poll that descriptor.
        done_ = true;
        shutdown(listen_, SHUT_RDWR);
        thread_.join();
        close(listen_);
    }
    int port() const { return port_; }

  private:
    void serve() {
        while (!done_) {
            pollfd ready{listen_, POLLIN, 0};
            // The 100 ms timeout makes the loop look at done_ again even when nobody connects.
            if (poll(&ready, 1, 100) != 1) {
                continue;
            }
            const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            // The detached thread holds only its descriptor, not `this`, so it may outlive the
            // server object.
            std::thread([fd] {
                const timeval limit{10, 0};
                setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                std::string request;
                char buffer[2048];
                // The headers may arrive in several pieces, so the search runs over everything
                // gathered so far. A closed peer, or 10 s without data, also ends the wait.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0) {
                        break;
                    }
                    request.append(buffer, static_cast<std::size_t>(n));
                }
                send(fd, kPage.data(), kPage.size(), MSG_NOSIGNAL);
                close(fd);
            }).detach();
        }
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Milliseconds from the connect until the stream's end, or a negative
// value when the page did not come whole.
double readToTheEnd(int proxyPort, int webPort) {
    const auto begin = Clock::now();
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Bounds each receive to 10 s. If the page arrives but its close does not, the fetch still
    // counts, with those 10 s in its time.
    const timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(proxyPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The explicit length of 11 is needed because the literal contains zero bytes, at which a
        // plain C string would end. The greeting, the CONNECT and the HTTP request go out in one
        // send, without waiting for the proxy's replies.
        std::string request("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01", 11);
        // The port goes in network order, high byte first: 8080 is 0x1F90 and becomes 1F, then 90.
        request += static_cast<char>((webPort >> 8) & 0xFF);
        request += static_cast<char>(webPort & 0xFF);
        request += "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    // The SOCKS5 method and CONNECT replies (2 + 10 bytes), then the page.
    return answer.size() == 12 + kPage.size() && answer.substr(12) == kPage ? ms : -1;
}

void BM_CloseDelimitedPage(benchmark::State& state) {
    // Cleared before the core is built, so that values inherited from the shell cannot reach it.
    qunsetenv("VELQOR_CORE_TEST_ENGINE");
    qunsetenv("VELQOR_CORE_TEST_MIXED_PORT");
    QTemporaryDir dir;
    ClosingServer web;
    LocalV2rayServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    const std::string work = dir.path().toStdString();
    // Declared after the folder and both servers, so it is destroyed before them on every return.
    CoreEngine core({work, work, work}, false);
    const int mixedPort = LocalV2rayServer::freePorts(1)[0];
    core.changeSettings(nlohmann::json{
        {"mixed-port", mixedPort},
        {"connection-test-url", "http://127.0.0.1:9/"},
        {"log-level",
         "warn"}}.dump());
    std::ofstream(work + "/profile.json")
        << nlohmann::ordered_json{{"outbounds", {server.vless()}}}.dump();
    tvcore::StartRequest request;
    request.set_configpath(work + "/profile.json");
    if (core.start(request).corestate() != tvcore::STARTED) {
        state.SkipWithError("the core did not start");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        // With more than one iteration, the figures would describe the last one only.
        times.clear();
        for (int i = 0; i < kFetches; ++i) {
            const double ms = readToTheEnd(mixedPort, web.port());
            if (ms < 0) {
                state.SkipWithError("a page did not come whole");
                return;
            }
            times.push_back(ms);
        }
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = times.back();
    std::printf(
        "close-delimited 13-byte page through SOCKS5: median %.1f ms, max %.1f ms "
        "(target: median <= %.0f ms, %s)\n",
        median, times.back(), kTargetMs, median <= kTargetMs ? "met" : "NOT met");
    core.stop();
}

}  // namespace closedpage
}  // namespace

// One iteration already holds all 51 fetches, so the time the library reports is their sum; the
// figures for a single fetch are in the counters.
BENCHMARK(closedpage::BM_CloseDelimitedPage)->Iterations(1)->Unit(benchmark::kMillisecond);
