/*
 * Runs the same scenario at four profile sizes and prints one table row for each. The benchmark
 * function starts the shared VLESS server and the test page, lowers the descriptor limit, calls
 * measure() for each size and restores the limit before it prints. measure() builds a fresh core
 * in its own folder and goes through a fixed order: start, load while the latency results come in,
 * a wait for the sockets to settle, then the resting figures. The order matters because the peak
 * values belong to the load and the later ones to the idle state.
 */
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CoreEngine.h"
#include "support/FakeTrojanEngine.h"
#include "support/LocalV2rayServer.h"
#include "support/ProcessResources.h"
#include "support/ProcessSockets.h"

// The core at scale, driven as its gRPC service drives it: a profile of N
// outbounds (copies of a local VLESS server) started with the soft
// descriptor limit at 1024, as a desktop session starts programs, the test
// page on the account service's stand-in (a process of its own, as in the
// run command). For each N: whether it started and carries requests, the
// time from the start to STARTED, the time until every outbound has a
// latency result (and how many passed), requests through the mixed port
// meanwhile (95th percentile of the time to the answer's head), and what
// the core holds: this process's threads and descriptors, v2ray's
// descriptors and memory, and the core's listening sockets. Run in the
// release build: velqor-bench --benchmark_filter=BM_CoreScale

namespace {
namespace corescale {

using Clock = std::chrono::steady_clock;
using velqor::proxycore::CoreEngine;
using velqor::testing::LocalV2rayServer;
using velqor::testing::ProcessSockets;
using Wire = velqor::testing::LoopbackSocket;

constexpr rlim_t kSoftLimit = 1024;
// Counted from just before the core's start, so a slow start leaves less time for the latency
// results.
constexpr auto kRoundLimit = std::chrono::seconds(120);

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The account service's stand-in on a free loopback port, for its empty
// test page; stopped with this object.
class TestPage {
  public:
    TestPage() : port_(LocalV2rayServer::freePorts(1)[0]) {
        char self[4096] = {};
        // readlink adds no terminator, so its result gives the string's length; a failure gives an
        // empty path. The service's program is looked for in the folder of the running executable.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string exe(self, length > 0 ? static_cast<std::size_t>(length) : 0);
        const std::string program = exe.substr(0, exe.rfind('/')) + "/velqor-account-service";
        const std::string data = folder_.path().toStdString();
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        // Every string is built before the fork. The child of a process that may have several
        // threads should make only async-signal-safe calls before exec, and building strings
        // allocates memory.
        const char* argv[] = {program.c_str(), "--data",       data.c_str(),
                              "--listen",      listen.c_str(), nullptr};
        pid_ = fork();
        if (pid_ == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            execv(argv[0], const_cast<char* const*>(argv));
            // Reached only when execv fails. Unlike exit, _exit does not run the parent's exit
            // handlers or flush its copied output buffers in the child.
            _exit(127);
        }
        // Waits for the port to accept, with up to 100 pauses of 50 ms, about 5 s. The constructor
        // reports no failure, so the caller has to check answers() afterwards.
        for (int i = 0; i < 100 && !answers(); ++i) {
            poll(nullptr, 0, 50);
        }
    }
    ~TestPage() {
        // After a failed fork pid_ is -1, and kill(-1) would signal every process this user may
        // signal. Waiting for the child also keeps its data folder in place until it has ended, as
        // members are destroyed after this body.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    TestPage(const TestPage&) = delete;
    TestPage& operator=(const TestPage&) = delete;

    int port() const { return port_; }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/generate_204";
    }
    bool answers() const {
        const int fd = Wire::connectTo(port_);
        if (fd < 0) {
            return false;
        }
        close(fd);
        return true;
    }

  private:
    QTemporaryDir folder_;
    int port_;
    pid_t pid_ = -1;
};

// The time to the head of the test page's answer through the mixed port by
// SOCKS5, or none.
std::optional<double> requestThrough(int mixedPort, int pagePort) {
    const auto begin = Clock::now();
    const int fd = Wire::connectTo(mixedPort);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto page = *velqor::proxycore::ProxyAddress::fromHost(
        "127.0.0.1", static_cast<std::uint16_t>(pagePort));
    // The steps run in order and stop at the first that fails. The 12 bytes are the SOCKS5 method
    // reply (2) and the CONNECT reply (10). rfind with position 0 tests only the start of the
    // answer, so any status other than 204 counts as a failure.
    const bool answered =
        Wire::say(fd, velqor::testing::FakeTrojanEngine::socksConnect(page)) &&
        Wire::hear(fd, 12) == velqor::testing::FakeTrojanEngine::socksAccepted() &&
        Wire::say(fd, "GET /generate_204 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") &&
        Wire::hearUntil(fd, "\r\n\r\n").rfind("HTTP/1.1 204", 0) == 0;
    close(fd);
    if (!answered) {
        return std::nullopt;
    }
    return milliseconds(Clock::now() - begin);
}

// Takes a line such as "VmRSS:   20480 kB", drops the six characters of the label and lets stol
// skip the spaces and stop at the unit: 20480. Gives 0 when the process is gone or has no such
// line.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

struct Row {
    std::size_t outbounds = 0;
    bool started = false;
    bool carries = false;
    // The core's reply message, filled only when it did not start; the fields below then keep
    // their defaults.
    std::string problem;
    double startMs = 0;
    double allMeasuredMs = -1;  // -1: not within the limit
    // Both counts come from the latest group list, not from a sum over lists.
    std::size_t measured = 0;
    std::size_t passed = 0;
    double requestP95Ms = 0;
    double settledP95Ms = 0;  // after the round
    std::size_t requests = 0;
    std::size_t requestsFailed = 0;
    // Taken after the round has settled. Like the peaks, they cover this whole process, the
    // benchmark's own threads and descriptors included.
    std::size_t threads = 0;
    std::size_t descriptors = 0;
    std::size_t peakThreads = 0;
    std::size_t peakDescriptors = 0;
    std::size_t engineDescriptors = 0;
    long engineKiB = 0;
    std::size_t listening = 0;
    std::size_t cap = 0;
};

Row measure(std::size_t count, LocalV2rayServer& server, const TestPage& page) {
    Row row;
    row.outbounds = count;
    QTemporaryDir dir;
    const std::string work = dir.path().toStdString();
    CoreEngine core({work, work, work}, false);
    const int mixedPort = LocalV2rayServer::freePorts(1)[0];
    const nlohmann::ordered_json options = {{"mixed-port", mixedPort},
                                            {"connection-test-url", page.url()},
                                            {"url-test-interval", 600},
                                            {"log-level", "warn"}};
    core.changeSettings(options.dump());
    nlohmann::ordered_json outbounds = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < count; ++i) {
        outbounds.push_back(server.vless("VLESS " + std::to_string(i)));
    }
    std::ofstream(work + "/profile.json")
        << nlohmann::ordered_json{{"outbounds", outbounds}}.dump();
    tvcore::StartRequest request;
    request.set_configpath(work + "/profile.json");

    // The watch is opened before the start, so that it is already in place when the first results
    // come.
    auto groups = core.watchGroups(false);
    const auto begin = Clock::now();
    const auto reply = core.start(request);
    row.startMs = milliseconds(Clock::now() - begin);
    row.started = reply.corestate() == tvcore::STARTED;
    if (!row.started) {
        row.problem = reply.message();
        return row;
    }
    // Read while the core runs: the engine's sockets and memory are looked up by this id before
    // the stop.
    const pid_t engine = core.enginePid();

    // Requests through the mixed port every 20 ms until every outbound
    // has its first result.
    std::vector<double> latencies;
    auto nextRequest = Clock::now();
    while (Clock::now() - begin < kRoundLimit) {
        if (Clock::now() >= nextRequest) {
            const auto sent = Clock::now();
            const auto took = requestThrough(mixedPort, page.port());
            // A failed request enters the percentile with the time it took to fail, and is counted
            // separately as well.
            latencies.push_back(took.value_or(milliseconds(Clock::now() - sent)));
            row.requestsFailed += took ? 0 : 1;
            // The next request is due 20 ms after this one was sent, not after it ended. Requests
            // never overlap or pile up: after one of 50 ms the next goes out on the following
            // pass, and the missed slots are dropped.
            nextRequest = sent + std::chrono::milliseconds(20);
        }
        row.peakThreads = std::max(row.peakThreads, velqor::testing::threadCount());
        row.peakDescriptors =
            std::max(row.peakDescriptors, velqor::testing::openDescriptors().size());
        const auto list = groups->next(std::chrono::milliseconds(5));
        if (!list || list->items_size() == 0) {
            continue;
        }
        std::size_t measured = 0;
        std::size_t passed = 0;
        // Only the first group is read, and groups nested in it are skipped, so that the count can
        // be compared with the number of outbounds in the profile.
        for (const auto& item : list->items(0).items()) {
            if (item.isgroup()) {
                continue;
            }
            // A delay of 0 means no result yet, and one of 65000 or more is a result that did not
            // pass. Delays of 0, 42 and 65000 give measured 2 and passed 1.
            measured += item.urltestdelay() > 0 ? 1 : 0;
            passed += item.urltestdelay() > 0 && item.urltestdelay() < 65000 ? 1 : 0;
        }
        row.measured = measured;
        row.passed = passed;
        if (measured == count) {
            row.allMeasuredMs = milliseconds(Clock::now() - begin);
            break;
        }
    }
    row.requests = latencies.size();
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        // Multiplying before dividing keeps the integer arithmetic useful: 200 sorted times give
        // index 190, the lowest of the ten slowest.
        row.requestP95Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 95 / 100)];
    }
    row.carries = requestThrough(mixedPort, page.port()).has_value();
    // Settled: the round's streams closed here and in v2ray (10 s at most).
    auto sockets = ProcessSockets::of(engine);
    // Samples the engine every 100 ms and stops when two samples in a row have the same descriptor
    // count, but not before the eleventh, about 1.1 s in. This keeps a short pause in the closing
    // from passing for the end of it.
    for (int i = 0; i < 100; ++i) {
        poll(nullptr, 0, 100);
        const auto now = ProcessSockets::of(engine);
        if (now.descriptors == sockets.descriptors && i >= 10) {
            break;
        }
        sockets = now;
    }
    // Counted before the 50 requests below, which would open connections again.
    row.threads = velqor::testing::threadCount();
    row.descriptors = velqor::testing::openDescriptors().size();
    std::vector<double> settled;
    for (int i = 0; i < 50; ++i) {
        // Failed requests are left out here, unlike in the round, so this percentile covers
        // successful ones only.
        if (const auto took = requestThrough(mixedPort, page.port())) {
            settled.push_back(*took);
        }
    }
    if (!settled.empty()) {
        std::sort(settled.begin(), settled.end());
        row.settledP95Ms = settled[std::min(settled.size() - 1, settled.size() * 95 / 100)];
    }
    row.engineDescriptors = sockets.descriptors;
    row.engineKiB = residentKiB(engine);
    row.listening =
        sockets.listeningTcpPorts.size() + sockets.udpSockets + 1;  // and the mixed port
    core.stop();
    return row;
}

void BM_CoreScale(benchmark::State& state) {
    qunsetenv("VELQOR_CORE_TEST_ENGINE");
    qunsetenv("VELQOR_CORE_TEST_MIXED_PORT");
    LocalV2rayServer server;
    if (!server.error().empty()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    const TestPage page;
    if (!page.answers()) {
        state.SkipWithError("the account service's stand-in did not start");
        return;
    }
    // Lowered only after the test page's process is running, so that process keeps the original
    // limit, while those started from here on inherit the lower one. The returns above come before
    // the change and have nothing to restore.
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit lowered = saved;
    // The minimum never raises the limit: a session already below 1024 keeps its own value, which
    // the table's heading then shows.
    lowered.rlim_cur = std::min(saved.rlim_cur, kSoftLimit);
    setrlimit(RLIMIT_NOFILE, &lowered);
    std::vector<Row> rows;
    for (auto _ : state) {
        for (const std::size_t count : {200, 1000, 5000, 10000}) {
            rows.push_back(measure(count, server, page));
        }
    }
    // The limit belongs to the whole process, so it is put back for benchmarks that run after this
    // one.
    setrlimit(RLIMIT_NOFILE, &saved);

    std::ostringstream table;
    table << "\nthe core at scale, soft descriptor limit " << lowered.rlim_cur
          << " (local VLESS servers)\n"
          << "| N | connected? | start -> STARTED | all measured (passed) | requests p95 (failed) "
             "| after it | threads / fds, in the round | threads / fds, after | v2ray fds | v2ray "
             "RSS | "
             "listening |\n"
          << "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& row : rows) {
        char line[512];
        if (!row.started) {
            std::snprintf(line, sizeof line, "| %zu | no: %s | | | | | | | | | |\n", row.outbounds,
                          row.problem.c_str());
        } else {
            char measured[64];
            // A finished round reads "+12.3 s (198)", the time and the number that passed; one
            // that ran out of time reads "150 of 200 (148)", with the measured count first.
            if (row.allMeasuredMs >= 0) {
                std::snprintf(measured, sizeof measured, "+%.1f s (%zu)", row.allMeasuredMs / 1000,
                              row.passed);
            } else {
                std::snprintf(measured, sizeof measured, "%zu of %zu (%zu)", row.measured,
                              row.outbounds, row.passed);
            }
            std::snprintf(
                line, sizeof line,
                "| %zu | %s | %.0f ms | %s | %.0f ms of %zu (%zu) | %.1f ms | %zu / %zu | "
                "%zu / %zu | %zu | %.0f MB | %zu |\n",
                row.outbounds, row.carries ? "yes" : "started, carries nothing", row.startMs,
                measured, row.requestP95Ms, row.requests, row.requestsFailed, row.settledP95Ms,
                row.peakThreads, row.peakDescriptors, row.threads, row.descriptors,
                row.engineDescriptors, static_cast<double>(row.engineKiB) / 1024, row.listening);
        }
        table << line;
        const std::string key = std::to_string(row.outbounds);
        // Needs both: a core that reports STARTED but fails the request after the round counts as
        // 0.
        state.counters["N" + key + "_started"] = row.started && row.carries ? 1 : 0;
        state.counters["N" + key + "_start_ms"] = row.startMs;
        state.counters["N" + key + "_v2ray_fds"] = static_cast<double>(row.engineDescriptors);
    }
    std::fprintf(stderr, "%s\n", table.str().c_str());
}
// A single iteration runs all four sizes, and another one would add rows for the same sizes to the
// table.
BENCHMARK(BM_CoreScale)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace corescale
}  // namespace
