#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CoreEngine.h"
#include "front/MixedPortFront.h"
#include "front/TrojanRequest.h"
#include "support/LocalV2rayServer.h"
#include "support/ThreadCpu.h"
#include "support/ThreadedHttpServer.h"

// The core's traffic on Debian's v2ray, in one run: 1 GiB fetched from a
// loopback web server through the core's mixed port (SOCKS5) and a local
// VLESS server, beside the same fetch straight from the web server; the
// time a connection's set-up gains through the core; and a start until the
// selected outbound has a measured delay, which is when the app reads
// "Connected". Beside it, the mixed port's front alone in front of the web
// server, to tell its share of the cost from v2ray's. Run in the release
// build: velqor-bench --benchmark_filter='BM_(CoreTraffic|MixedPortFrontRelay)'

namespace {
namespace coretraffic {

using Clock = std::chrono::steady_clock;
using velqor::proxycore::CoreEngine;
using velqor::proxycore::MixedPortFront;
using velqor::testing::LocalV2rayServer;
using velqor::testing::ThreadedHttpServer;

constexpr std::uint64_t kGiB = 1024ULL * 1024 * 1024;
constexpr int kRounds = 3;
constexpr int kSetups = 101;
constexpr double kConnectedTargetMs = 1000;

int connectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A stalled relay ends the run with an error instead of hanging it.
    const timeval limit{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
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

struct Fetched {
    std::uint64_t body = 0;       // bytes of the answer's body; 0 on failure
    Clock::duration firstByte{};  // from before the connect
    Clock::duration whole{};      // until the body's last byte
};

// GET /bytes/<size> from the web server at `webPort`, through `proxyPort`
// when there is one: SOCKS5 when `socks`, else the request as it is. Done
// at the body's last byte: a proxy may hold the connection open a while
// after the server closed its side.
Fetched fetch(int webPort, int proxyPort, bool socks, std::uint64_t size) {
    Fetched fetched;
    const auto begin = Clock::now();
    const int fd = connectLoopback(proxyPort > 0 ? proxyPort : webPort);
    if (fd < 0) {
        return fetched;
    }
    if (proxyPort > 0 && socks) {
        char reply[10];
        std::string request("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01", 11);
        request += static_cast<char>((webPort >> 8) & 0xFF);
        request += static_cast<char>(webPort & 0xFF);
        if (!sendText(fd, request) || !receiveExactly(fd, reply, 2) ||
            !receiveExactly(fd, reply, 10) || reply[1] != 0) {
            close(fd);
            return fetched;
        }
    }
    sendText(fd, "GET /bytes/" + std::to_string(size) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    std::vector<char> buffer(1 << 20);
    std::string head;  // until the blank line after the headers
    bool inHead = true;
    std::uint64_t body = 0;
    while (body < size) {
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            break;
        }
        if (inHead) {
            if (head.empty()) {
                fetched.firstByte = Clock::now() - begin;
            }
            head.append(buffer.data(), static_cast<std::size_t>(n));
            if (const auto end = head.find("\r\n\r\n"); end != std::string::npos) {
                inHead = false;
                body = head.size() - (end + 4);
            }
        } else {
            body += static_cast<std::uint64_t>(n);
        }
    }
    fetched.whole = Clock::now() - begin;
    close(fd);
    fetched.body = body >= size ? body : 0;
    return fetched;
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double megabytesPerSecond(const Fetched& fetched) {
    return static_cast<double>(fetched.body) /
           std::chrono::duration<double>(fetched.whole).count() / 1e6;
}

double middle(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

const char* met(bool yes) {
    return yes ? "met" : "NOT met";
}

// The added set-up time of a connection through `proxyPort`: the median of
// the first-byte times of small answers through it, less the median of the
// same straight, taken in turns.
std::optional<std::pair<double, double>> setUpTimes(int webPort, int proxyPort, bool socks) {
    std::vector<double> direct;
    std::vector<double> proxied;
    for (int i = 0; i < kSetups; ++i) {
        const auto straight = fetch(webPort, 0, false, 16);
        const auto through = fetch(webPort, proxyPort, socks, 16);
        if (straight.body == 0 || through.body == 0) {
            return std::nullopt;
        }
        direct.push_back(milliseconds(straight.firstByte));
        proxied.push_back(milliseconds(through.firstByte));
    }
    return std::pair{middle(direct), middle(proxied)};
}

struct Round {
    double connectedMs = 0;
    double setupDirectMs = 0;
    double setupProxiedMs = 0;
    double directMBps = 0;
    double proxiedMBps = 0;
};

void BM_CoreTraffic(benchmark::State& state) {
    qunsetenv("VELQOR_CORE_TEST_ENGINE");
    qunsetenv("VELQOR_CORE_TEST_MIXED_PORT");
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

    std::vector<Round> rounds;
    for (auto _ : state) {
        Round round;
        // Start until the selected outbound has a delay.
        auto groups = core.watchGroups(true);
        const auto startBegin = Clock::now();
        if (core.start(request).corestate() != tvcore::STARTED) {
            state.SkipWithError("the core did not start");
            return;
        }
        while (Clock::now() - startBegin < std::chrono::seconds(10)) {
            const auto list = groups->next(std::chrono::milliseconds(100));
            if (list && list->items_size() > 0 && list->items(0).items_size() > 0) {
                const auto delay = list->items(0).items(0).urltestdelay();
                if (delay > 0 && delay < 65000) {
                    round.connectedMs = milliseconds(Clock::now() - startBegin);
                    break;
                }
            }
        }
        if (round.connectedMs == 0) {
            core.stop();
            state.SkipWithError("no measured delay within 10 s of the start");
            return;
        }

        const auto setups = setUpTimes(web.port(), mixedPort, true);
        const auto direct = fetch(web.port(), 0, false, kGiB);
        const auto proxied = fetch(web.port(), mixedPort, true, kGiB);
        core.stop();
        if (!setups || direct.body == 0 || proxied.body == 0) {
            state.SkipWithError("a fetch failed or ended early");
            return;
        }
        round.setupDirectMs = setups->first;
        round.setupProxiedMs = setups->second;
        round.directMBps = megabytesPerSecond(direct);
        round.proxiedMBps = megabytesPerSecond(proxied);
        rounds.push_back(round);
    }

    const auto of = [&](double Round::*field) {
        std::vector<double> values;
        for (const auto& round : rounds) {
            values.push_back(round.*field);
        }
        return middle(values);
    };
    const double connected = of(&Round::connectedMs);
    const double directRate = of(&Round::directMBps);
    const double proxiedRate = of(&Round::proxiedMBps);
    const double setupDirect = of(&Round::setupDirectMs);
    const double setupProxied = of(&Round::setupProxiedMs);
    state.counters["direct_MBps"] = directRate;
    state.counters["proxied_MBps"] = proxiedRate;
    state.counters["throughput_ratio"] = proxiedRate / directRate;
    state.counters["setup_direct_ms"] = setupDirect;
    state.counters["setup_proxied_ms"] = setupProxied;
    state.counters["setup_added_ms"] = setupProxied - setupDirect;
    state.counters["start_to_connected_ms"] = connected;
    state.counters["connected_target_met"] = connected < kConnectedTargetMs ? 1 : 0;
    std::fprintf(stderr,
                 "\ncore traffic over %zu rounds (medians; set-up: median of %d connects each)\n"
                 "1 GiB straight from the web server     %8.0f MB/s\n"
                 "1 GiB through mixed port + VLESS       %8.0f MB/s   ratio %.3f\n"
                 "set-up: straight %.3f ms, through the core %.3f ms, added %.3f ms\n"
                 "start until \"Connected\" (measured delay) %6.0f ms   target < %.0f ms: %s\n\n",
                 rounds.size(), kSetups, directRate, proxiedRate, proxiedRate / directRate,
                 setupDirect, setupProxied, setupProxied - setupDirect, connected,
                 kConnectedTargetMs, met(connected < kConnectedTargetMs));
}
BENCHMARK(BM_CoreTraffic)->Iterations(kRounds)->Unit(benchmark::kSecond);

// The front alone: 1 GiB and small answers by SOCKS5 through the mixed
// port to the web server (standing in for the engine), beside the same
// straight.
void BM_MixedPortFrontRelay(benchmark::State& state) {
    ThreadedHttpServer web;
    MixedPortFront front;
    const int port = LocalV2rayServer::freePorts(1)[0];
    // The web server stands in for the engine: it skips the trojan head.
    MixedPortFront::Settings settings;
    settings.enginePort = web.port();
    settings.keys = {velqor::proxycore::TrojanRequest::keyOf("bench")};
    if (const auto error = front.listen("127.0.0.1", port, std::move(settings)); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    front.setTarget(0);
    std::vector<double> directRates;
    std::vector<double> relayedRates;
    std::vector<double> setupsDirect;
    std::vector<double> setupsRelayed;
    std::vector<double> cpu;
    for (auto _ : state) {
        const auto setups = setUpTimes(web.port(), port, true);
        const auto direct = fetch(web.port(), 0, false, kGiB);
        const double before = velqor::bench::threadCpuSeconds("mixed-port");
        const auto relayed = fetch(web.port(), port, true, kGiB);
        cpu.push_back(velqor::bench::threadCpuSeconds("mixed-port") - before);
        if (!setups || direct.body == 0 || relayed.body == 0) {
            state.SkipWithError("a fetch failed or ended early");
            return;
        }
        setupsDirect.push_back(setups->first);
        setupsRelayed.push_back(setups->second);
        directRates.push_back(megabytesPerSecond(direct));
        relayedRates.push_back(megabytesPerSecond(relayed));
    }
    const double directRate = middle(directRates);
    const double relayedRate = middle(relayedRates);
    const double added = middle(setupsRelayed) - middle(setupsDirect);
    state.counters["direct_MBps"] = directRate;
    state.counters["relayed_MBps"] = relayedRate;
    state.counters["throughput_ratio"] = relayedRate / directRate;
    state.counters["setup_added_ms"] = added;
    state.counters["front_cpu_s_per_GiB"] = middle(cpu);
    std::fprintf(stderr,
                 "\nthe front alone over %zu rounds (medians)\n"
                 "1 GiB straight %8.0f MB/s, relayed %8.0f MB/s, ratio %.3f; set-up added "
                 "%.3f ms; the front's CPU %.3f s/GiB\n\n",
                 directRates.size(), directRate, relayedRate, relayedRate / directRate, added,
                 middle(cpu));
}
BENCHMARK(BM_MixedPortFrontRelay)->Iterations(kRounds)->Unit(benchmark::kSecond);

}  // namespace coretraffic
}  // namespace
