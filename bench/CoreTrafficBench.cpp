#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CoreEngine.h"
#include "support/LocalV2rayServer.h"
#include "support/ThreadedHttpServer.h"

// The core's traffic on Debian's v2ray, in one run: 1 GiB fetched from a
// loopback web server through the core's mixed port (SOCKS5) and a local
// VLESS server, beside the same fetch straight from the web server; the
// time a connection's set-up gains through the core; and a start until the
// selected outbound has a measured delay, which is when the app reads
// "Connected".

namespace {

using Clock = std::chrono::steady_clock;
using velqor::standin::CoreEngine;
using velqor::testing::LocalV2rayServer;
using velqor::testing::ThreadedHttpServer;

constexpr std::uint64_t kGiB = 1024ULL * 1024 * 1024;

int connectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendText(int fd, const std::string& text) {
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool receiveExactly(int fd, char* into, std::size_t count) {
    while (count > 0) {
        const ssize_t n = recv(fd, into, count, 0);
        if (n <= 0) {
            return false;
        }
        into += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// GET /bytes/<size> from the web server, straight or through the SOCKS5
// port; the bytes of the answer, headers included (0 on failure). With
// `firstByte`, the time until its first byte.
std::uint64_t fetch(int webPort, int socksPort, std::uint64_t size,
                    Clock::duration* firstByte = nullptr) {
    const auto begin = Clock::now();
    const int fd = connectLoopback(socksPort > 0 ? socksPort : webPort);
    if (fd < 0) {
        return 0;
    }
    if (socksPort > 0) {
        char reply[10];
        std::string request("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01", 11);
        request += static_cast<char>((webPort >> 8) & 0xFF);
        request += static_cast<char>(webPort & 0xFF);
        if (!sendText(fd, request) || !receiveExactly(fd, reply, 2) ||
            !receiveExactly(fd, reply, 10) || reply[1] != 0) {
            close(fd);
            return 0;
        }
    }
    sendText(fd, "GET /bytes/" + std::to_string(size) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    std::vector<char> buffer(1 << 20);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            break;
        }
        if (total == 0 && firstByte != nullptr) {
            *firstByte = Clock::now() - begin;
        }
        total += static_cast<std::uint64_t>(n);
    }
    close(fd);
    return total;
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

void BM_CoreTraffic(benchmark::State& state) {
    qunsetenv("VELQOR_STANDIN_CORE_ENGINE");
    qunsetenv("VELQOR_STANDIN_CORE_MIXED_PORT");
    QTemporaryDir dir;
    ThreadedHttpServer web;
    LocalV2rayServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    const std::string work = dir.path().toStdString();
    CoreEngine core({work, work, work}, false);
    const int mixedPort = LocalV2rayServer::freePorts(1)[0];
    const nlohmann::ordered_json options = {{"mixed-port", mixedPort},
                                            {"connection-test-url", web.url("/test")},
                                            {"url-test-interval", 600},
                                            {"log-level", "error"}};
    core.changeSettings(options.dump());
    const nlohmann::ordered_json config = {{"outbounds", {server.vless()}}};
    std::ofstream(work + "/profile.json") << config.dump();
    tvcore::StartRequest request;
    request.set_configpath(work + "/profile.json");

    for (auto _ : state) {
        // Start until the selected outbound has a delay.
        auto groups = core.watchGroups(true);
        const auto startBegin = Clock::now();
        if (core.start(request).corestate() != tvcore::STARTED) {
            state.SkipWithError("the core did not start");
            return;
        }
        Clock::duration toConnected{};
        while (Clock::now() - startBegin < std::chrono::seconds(10)) {
            const auto list = groups->next(std::chrono::milliseconds(100));
            if (list && list->items_size() > 0 && list->items(0).items_size() > 0) {
                const auto delay = list->items(0).items(0).urltestdelay();
                if (delay > 0 && delay < 65000) {
                    toConnected = Clock::now() - startBegin;
                    break;
                }
            }
        }

        // The set-up of a connection: first byte of a small answer.
        constexpr int kSetups = 50;
        Clock::duration direct{};
        Clock::duration proxied{};
        for (int i = 0; i < kSetups; ++i) {
            Clock::duration first{};
            fetch(web.port(), 0, 16, &first);
            direct += first;
            fetch(web.port(), mixedPort, 16, &first);
            proxied += first;
        }

        const auto directBegin = Clock::now();
        const auto directBytes = fetch(web.port(), 0, kGiB);
        const auto directTime = Clock::now() - directBegin;
        const auto proxiedBegin = Clock::now();
        const auto proxiedBytes = fetch(web.port(), mixedPort, kGiB);
        const auto proxiedTime = Clock::now() - proxiedBegin;
        core.stop();
        if (directBytes < kGiB || proxiedBytes < kGiB) {
            state.SkipWithError("a fetch ended early");
            return;
        }
        const double directRate = static_cast<double>(kGiB) / seconds(directTime) / 1e6;
        const double proxiedRate = static_cast<double>(kGiB) / seconds(proxiedTime) / 1e6;
        state.counters["direct_MBps"] = directRate;
        state.counters["proxied_MBps"] = proxiedRate;
        state.counters["throughput_ratio"] = proxiedRate / directRate;
        state.counters["setup_direct_ms"] = seconds(direct) * 1000 / kSetups;
        state.counters["setup_proxied_ms"] = seconds(proxied) * 1000 / kSetups;
        state.counters["setup_added_ms"] = seconds(proxied - direct) * 1000 / kSetups;
        state.counters["start_to_connected_ms"] = seconds(toConnected) * 1000;
    }
}
BENCHMARK(BM_CoreTraffic)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
