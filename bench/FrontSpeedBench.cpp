/*
 * Measures throughput, CPU time and set-up delay of two proxy clients that run side by side
 * against the same servers. The benchmark function owns the web server and the proxy server and
 * calls measure once per protocol. That starts both clients, times downloads through them with
 * fetch, and reduces the samples to medians. A fetch dials the proxy on loopback, does the SOCKS5
 * or CONNECT handshake by hand, then sends a plain HTTP request and counts the body bytes.
 * Failures travel up as a zero body or an empty optional, and end the benchmark with an error
 * instead of a skewed figure.
 */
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
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CoreEngine.h"
#include "engine/V2rayConfigBuilder.h"
#include "engine/V2rayProcess.h"
#include "support/LocalV2rayServer.h"
#include "support/ThreadCpu.h"
#include "support/ThreadedHttpServer.h"

// The mixed port beside a plain v2ray client, in one run: the same local
// server (VLESS, then Shadowsocks) and the same loopback web server, 1 GiB
// fetched through a v2ray client with a SOCKS inbound and through the core's
// mixed port by SOCKS5 and by HTTP CONNECT, taken in turns. Also the CPU
// time the front's thread spends per GiB and the time a connection's set-up
// gains through the mixed port over the plain client. Run in the release
// build: velqor-bench --benchmark_filter=BM_FrontBesidePlainV2ray

namespace {
namespace frontspeed {

using Clock = std::chrono::steady_clock;
using velqor::proxycore::CoreEngine;
using velqor::proxycore::V2rayConfigBuilder;
using velqor::proxycore::V2rayProcess;
using velqor::testing::LocalV2rayServer;
using velqor::testing::ThreadedHttpServer;

constexpr std::uint64_t kGiB = 1024ULL * 1024 * 1024;
// Keep this a multiple of three: the starting way rotates with the round number, so six rounds let
// each way go first twice.
constexpr int kRounds = 6;
// Odd, so the median is one measured sample, the 101st in sorted order, and not a mean of two.
constexpr int kSetups = 201;
// The ratio target is a floor, while the CPU target (seconds per GiB) and the set-up target
// (milliseconds) are ceilings. They only choose the words "met" or "NOT met" in the report; a
// missed target does not fail the benchmark.
constexpr double kRatioTarget = 0.98;
constexpr double kCpuTarget = 0.3;
constexpr double kSetupTarget = 0.2;

enum class Way { socks, connect };

// Returns a connected loopback socket that the caller must close, or -1 when the connection is
// refused or fails.
int dial(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Small handshake writes must leave at once; waiting to be merged with later data would show
    // up in the set-up times.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A receive that waits 30 seconds without data returns an error, so a stalled proxy ends as a
    // failed fetch and not as a hang.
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

// MSG_NOSIGNAL turns a write to a closed connection into a false result; without it SIGPIPE would
// end the whole benchmark process.
bool sendText(int fd, const std::string& text) {
    return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Loops because a stream socket may hand over fewer bytes than asked. End of stream, an error or
// the timeout before the last byte gives false.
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

// Opens a tunnel to 127.0.0.1:`webPort` through the proxy at `proxyPort`.
bool openTunnel(int fd, int webPort, Way way) {
    if (way == Way::socks) {
        char reply[10];
        std::string request("\x05\x01\x00\x05\x01\x00\x01\x7f\x00\x00\x01", 11);
        // The port goes in network order, high byte first: 8080 is 0x1F90, so 0x1F and then 0x90.
        request += static_cast<char>((webPort >> 8) & 0xFF);
        request += static_cast<char>(webPort & 0xFF);
        // The replies are read in order into the same buffer: 2 bytes for the method choice, then
        // 10 for the connect reply with an IPv4 address. So reply[1] is the connect status by the
        // time it is tested, and 0 means success.
        return sendText(fd, request) && receiveExactly(fd, reply, 2) &&
               receiveExactly(fd, reply, 10) && reply[1] == 0;
    }
    const std::string authority = "127.0.0.1:" + std::to_string(webPort);
    if (!sendText(fd, "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n")) {
        return false;
    }
    std::string head;
    char c = 0;
    // Read one byte at a time so that nothing past the blank line is taken from the socket: those
    // bytes would belong to the tunnel and be lost to fetch. The size bound stops a head that
    // never ends.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 4096) {
        if (recv(fd, &c, 1, 0) != 1) {
            return false;
        }
        head += c;
    }
    return head.rfind("HTTP/1.1 200", 0) == 0 || head.rfind("HTTP/1.0 200", 0) == 0;
}

// The two durations share one starting point, so both include the dial and the proxy handshake.
// After a failed dial or tunnel they stay zero.
struct Fetched {
    std::uint64_t body = 0;       // bytes of the answer's body; 0 on failure
    Clock::duration firstByte{};  // from before the connect
    Clock::duration whole{};      // until the body's last byte
};

// GET /bytes/<size> from the web server through the proxy at `proxyPort`.
Fetched fetch(int webPort, int proxyPort, Way way, std::uint64_t size) {
    Fetched fetched;
    const auto begin = Clock::now();
    const int fd = dial(proxyPort);
    if (fd < 0) {
        return fetched;
    }
    if (!openTunnel(fd, webPort, way)) {
        close(fd);
        return fetched;
    }
    sendText(fd, "GET /bytes/" + std::to_string(size) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    std::vector<char> buffer(1 << 20);
    std::string head;
    bool inHead = true;
    std::uint64_t body = 0;
    while (body < size) {
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            break;
        }
        if (inHead) {
            // Only the first piece finds the head empty, since every later one follows a receive
            // of at least one byte. That makes this the arrival of the answer's first byte, not of
            // its body.
            if (head.empty()) {
                fetched.firstByte = Clock::now() - begin;
            }
            // The head may arrive in several pieces, so they are joined before the search; a blank
            // line split across two receives is still found.
            head.append(buffer.data(), static_cast<std::size_t>(n));
            if (const auto end = head.find("\r\n\r\n"); end != std::string::npos) {
                inHead = false;
                // The piece that ends the head may already carry body bytes. With 120 bytes
                // collected and the blank line at offset 100, the body starts at 104 and 16 bytes
                // count.
                body = head.size() - (end + 4);
            }
        } else {
            body += static_cast<std::uint64_t>(n);
        }
    }
    fetched.whole = Clock::now() - begin;
    close(fd);
    // A short body is reported as 0, so callers have one value to test for every kind of failure.
    fetched.body = body >= size ? body : 0;
    return fetched;
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Decimal megabytes over the whole fetch, handshake included: 1 GiB in one second gives about
// 1074. Call it only for a fetch that succeeded, as a failed dial leaves a duration of zero to
// divide by.
double megabytesPerSecond(const Fetched& fetched) {
    return static_cast<double>(fetched.body) /
           std::chrono::duration<double>(fetched.whole).count() / 1e6;
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count averages the two
// central values: for six rounds, the third and fourth.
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

// A plain v2ray client: one SOCKS inbound, one outbound.
class PlainClient {
  public:
    // A failed start does not throw; its text is kept, and the caller must find error() empty
    // before using the port.
    PlainClient(const nlohmann::ordered_json& outbound, int port) {
        auto out = V2rayConfigBuilder::outboundOf(outbound);
        out["tag"] = "out";
        const nlohmann::ordered_json config = {
            {"log", {{"loglevel", "warning"}, {"access", "none"}}},
            {"inbounds",
             {{{"listen", "127.0.0.1"},
               {"port", port},
               {"protocol", "socks"},
               {"settings", {{"auth", "noauth"}, {"udp", false}}}}}},
            {"outbounds", {out}}};
        error_ = process_.start(config.dump(), std::chrono::seconds(10));
    }
    ~PlainClient() { process_.stop(); }
    const std::string& error() const { return error_; }

  private:
    V2rayProcess process_;
    std::string error_;
};

struct Figures {
    double plainMBps = 0;
    double socksMBps = 0;
    double connectMBps = 0;
    double cpuPerGiB = 0;  // the front's thread, both ways through it
    double setupAdded = 0;
    double setupAddedConnect = 0;
};

// Runs one protocol from start to finish and returns its medians. On a failure it has already
// marked the state as skipped, so the caller only needs to stop.
std::optional<Figures> measure(const nlohmann::ordered_json& outbound, ThreadedHttpServer& web,
                               benchmark::State& state) {
    // Declared before the client and the core, so it is destroyed after them and the directory
    // outlasts the core that works in it.
    QTemporaryDir dir;
    const std::string work = dir.path().toStdString();
    const auto ports = LocalV2rayServer::freePorts(2);
    PlainClient plain(outbound, ports[0]);
    if (!plain.error().empty()) {
        state.SkipWithError(plain.error().c_str());
        return std::nullopt;
    }
    CoreEngine core({work, work, work}, false);
    const nlohmann::ordered_json options = {{"mixed-port", ports[1]},
                                            {"connection-test-url", web.url("/test")},
                                            {"url-test-interval", 600},
                                            {"log-level", "error"}};
    core.changeSettings(options.dump());
    const nlohmann::ordered_json config = {{"outbounds", {outbound}}};
    // The stream is a temporary, closed at the end of this statement, so the profile is fully
    // written before the core is asked to start with it.
    std::ofstream(work + "/profile.json") << config.dump();
    tvcore::StartRequest request;
    request.set_configpath(work + "/profile.json");
    if (core.start(request).corestate() != tvcore::STARTED) {
        state.SkipWithError("the core did not start");
        return std::nullopt;
    }
    const int plainPort = ports[0];
    const int mixedPort = ports[1];

    std::vector<double> plainRates;
    std::vector<double> socksRates;
    std::vector<double> connectRates;
    std::vector<double> cpu;
    for (int round = 0; round < kRounds; ++round) {
        // In turns, each way first in one round out of three: the order
        // within a round tells on the rates on a busy machine.
        Fetched viaPlain;
        Fetched viaSocks;
        Fetched viaConnect;
        double spent = 0;
        for (int turn = 0; turn < 3; ++turn) {
            // Round 0 runs plain, SOCKS5, CONNECT; round 1 starts with SOCKS5 and ends with plain;
            // round 2 starts with CONNECT.
            switch ((round + turn) % 3) {
                case 0:
                    viaPlain = fetch(web.port(), plainPort, Way::socks, kGiB);
                    break;
                case 1: {
                    // Read directly around the fetch, so that CPU time spent during the plain
                    // client's turn stays out of the sum.
                    const double before = velqor::bench::threadCpuSeconds("mixed-port");
                    viaSocks = fetch(web.port(), mixedPort, Way::socks, kGiB);
                    spent += velqor::bench::threadCpuSeconds("mixed-port") - before;
                    break;
                }
                default: {
                    const double before = velqor::bench::threadCpuSeconds("mixed-port");
                    viaConnect = fetch(web.port(), mixedPort, Way::connect, kGiB);
                    spent += velqor::bench::threadCpuSeconds("mixed-port") - before;
                    break;
                }
            }
        }
        // Must come before the rates are computed: a single failed fetch would otherwise enter the
        // medians as a rate of zero or an undefined one.
        if (viaPlain.body == 0 || viaSocks.body == 0 || viaConnect.body == 0) {
            state.SkipWithError("a fetch failed or ended early");
            return std::nullopt;
        }
        plainRates.push_back(megabytesPerSecond(viaPlain));
        socksRates.push_back(megabytesPerSecond(viaSocks));
        connectRates.push_back(megabytesPerSecond(viaConnect));
        // The sum covers two fetches of 1 GiB, so half of it is the cost per GiB: 0.35 s and 0.25
        // s give 0.30.
        cpu.push_back(spent / 2);
    }
    // Set-up: the first byte of a small answer, through the mixed port less
    // through the plain client just before, paired to even out the load.
    std::vector<double> socksAdded;
    std::vector<double> connectAdded;
    for (int i = 0; i < kSetups; ++i) {
        const auto viaPlain = fetch(web.port(), plainPort, Way::socks, 16);
        const auto viaSocks = fetch(web.port(), mixedPort, Way::socks, 16);
        const auto viaConnect = fetch(web.port(), mixedPort, Way::connect, 16);
        if (viaPlain.body == 0 || viaSocks.body == 0 || viaConnect.body == 0) {
            state.SkipWithError("a small fetch failed");
            return std::nullopt;
        }
        // A difference of 1.10 ms and 0.95 ms counts as 0.15 added. It may be negative when the
        // mixed port answers sooner.
        socksAdded.push_back(milliseconds(viaSocks.firstByte - viaPlain.firstByte));
        // CONNECT is compared with the same plain SOCKS fetch, so its figure also holds the
        // difference between the two handshakes.
        connectAdded.push_back(milliseconds(viaConnect.firstByte - viaPlain.firstByte));
    }
    core.stop();
    Figures figures;
    figures.plainMBps = middle(plainRates);
    figures.socksMBps = middle(socksRates);
    figures.connectMBps = middle(connectRates);
    figures.cpuPerGiB = middle(cpu);
    figures.setupAdded = middle(socksAdded);
    figures.setupAddedConnect = middle(connectAdded);
    return figures;
}

void BM_FrontBesidePlainV2ray(benchmark::State& state) {
    // Cleared before any core is created, so values left in the environment do not carry over into
    // this run.
    qunsetenv("VELQOR_CORE_TEST_ENGINE");
    qunsetenv("VELQOR_CORE_TEST_MIXED_PORT");
    ThreadedHttpServer web;
    LocalV2rayServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    std::ostringstream report;
    report << "\nthe mixed port beside a plain v2ray client (medians of " << kRounds
           << " rounds of 1 GiB; set-up: median of " << kSetups << " paired connects)\n";
    for (auto _ : state) {
        for (const auto& [name, outbound] :
             {std::pair{"VLESS", server.vless()}, std::pair{"Shadowsocks", server.shadowsocks()}}) {
            const auto figures = measure(outbound, web, state);
            // Leaving here also drops the text report, including a protocol already finished.
            if (!figures) {
                return;
            }
            // The divisor is not zero: measure returns figures only when every plain fetch
            // delivered its body.
            const double socksRatio = figures->socksMBps / figures->plainMBps;
            const double connectRatio = figures->connectMBps / figures->plainMBps;
            const std::string key = name;
            state.counters[key + "_socks_ratio"] = socksRatio;
            state.counters[key + "_connect_ratio"] = connectRatio;
            state.counters[key + "_front_cpu_s_per_GiB"] = figures->cpuPerGiB;
            state.counters[key + "_setup_added_ms"] = figures->setupAdded;
            char line[512];
            std::snprintf(
                line, sizeof line,
                "%-11s plain client %6.0f MB/s; mixed port SOCKS5 %6.0f MB/s (ratio %.3f, %s), "
                "CONNECT %6.0f MB/s (ratio %.3f, %s)\n"
                "            front CPU %.3f s/GiB (%s); set-up added %.3f ms SOCKS5 (%s), "
                "%.3f ms CONNECT (%s)\n",
                name, figures->plainMBps, figures->socksMBps, socksRatio,
                met(socksRatio >= kRatioTarget), figures->connectMBps, connectRatio,
                met(connectRatio >= kRatioTarget), figures->cpuPerGiB,
                met(figures->cpuPerGiB <= kCpuTarget), figures->setupAdded,
                met(figures->setupAdded <= kSetupTarget), figures->setupAddedConnect,
                met(figures->setupAddedConnect <= kSetupTarget));
            report << line;
        }
    }
    std::fprintf(stderr, "%s\n", report.str().c_str());
}
// One iteration is already 36 downloads of 1 GiB (two protocols, six rounds, three ways) plus 1206
// small ones, so the count is fixed and the library does not repeat it to find one.
BENCHMARK(BM_FrontBesidePlainV2ray)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace frontspeed
}  // namespace
