#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/LatencyProbe.h"
#include "engine/V2rayEngine.h"
#include "support/LocalV2rayServer.h"
#include "support/ProcessSockets.h"
#include "support/ThreadedHttpServer.h"

// The core's local proxy in a process whose hard descriptor limit is 1024,
// as on a desktop whose limits were never raised: 2,000 idle connections
// from another program, and a request through the proxy still goes through.
// The proxy and its engine run in a child of this test (this runner again,
// under the lowered limit, running only the child's half below); the idle
// connections and the request come from this process.

namespace velqor::proxycore {
namespace {

using namespace std::chrono_literals;
using velqor::testing::LocalV2rayServer;
using velqor::testing::ThreadedHttpServer;

constexpr auto kChildVariable = "VELQOR_TEST_FRONT_CHILD";
constexpr int kIdle = 2000;
constexpr rlim_t kHardLimit = 1024;

// The child's half: serves the plan it was given until its input closes.
TEST(FrontUnderHardLimitChild, Serves) {
    const char* given = std::getenv(kChildVariable);
    if (given == nullptr) {
        GTEST_SKIP() << "the child's half of TwoThousandIdleConnectionsLeaveRoomForARequest";
    }
    const auto plan = nlohmann::ordered_json::parse(given);
    ProxyEngine::Plan toStart;
    toStart.outbounds = {plan["outbound"]};
    toStart.mixedPort = plan["mixedPort"].get<int>();
    // Handshakes that never time out in the test's time: only taking the
    // place of an idle one makes room for a newcomer.
    MixedPortFront::Settings front;
    front.handshakeLimit = std::chrono::minutes(10);
    V2rayEngine engine({}, std::move(front));
    ASSERT_EQ(engine.start(toStart), "");
    engine.route(0);
    std::printf("front-ready %zu\n", engine.connectionCap());
    std::fflush(stdout);
    // Until the test is done with it (two minutes at most).
    pollfd input{STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, 120'000);
    engine.stop();
}

class FrontUnderHardLimitTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (toChild_ >= 0) {
            close(toChild_);
        }
        if (fromChild_ >= 0) {
            close(fromChild_);
        }
        if (child_ > 0) {
            // Its input closed, it stops; a child that hangs is killed.
            for (int i = 0; i < 200 && waitpid(child_, &status_, WNOHANG) == 0; ++i) {
                poll(nullptr, 0, 50);
            }
            if (waitpid(child_, &status_, WNOHANG) == 0) {
                kill(child_, SIGKILL);
                waitpid(child_, &status_, 0);
            }
        }
        for (const int fd : idle_) {
            close(fd);
        }
    }

    // This runner again, at the hard limit, running the child's half.
    bool startChild(const std::string& plan) {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0) {
            return false;
        }
        self[length] = '\0';
        const std::string filter = "--gtest_filter=FrontUnderHardLimitChild.Serves";
        const std::string variable = std::string(kChildVariable) + "=" + plan;
        std::vector<std::string> environment = {variable};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            environment.emplace_back(*entry);
        }
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
            return false;
        }
        child_ = fork();
        if (child_ == 0) {
            const rlimit limit{kHardLimit, kHardLimit};
            setrlimit(RLIMIT_NOFILE, &limit);
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            execve(self, argv, envp.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        toChild_ = input[1];
        fromChild_ = output[0];
        return child_ > 0;
    }

    // The value of the child's line that starts with `word`, or -1 after
    // 30 s.
    long childSays(const std::string& word) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto at = heard_.find(word + " "); at != std::string::npos) {
                const auto end = heard_.find('\n', at);
                if (end != std::string::npos) {
                    return std::stol(heard_.substr(at + word.size() + 1, end));
                }
            }
            pollfd ready{fromChild_, POLLIN, 0};
            if (poll(&ready, 1, 500) == 1) {
                char buffer[4096];
                const ssize_t n = read(fromChild_, buffer, sizeof buffer);
                if (n <= 0) {
                    return -1;
                }
                heard_.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return -1;
    }

    pid_t child_ = 0;
    int status_ = 0;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string heard_;
    std::vector<int> idle_;
};

TEST_F(FrontUnderHardLimitTest, TwoThousandIdleConnectionsLeaveRoomForARequest) {
    // This process holds the idle connections: it needs a limit above them.
    rlimit own{};
    getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_max < kIdle + 256) {
        GTEST_SKIP() << "this process may not open " << kIdle << " connections";
    }
    const rlimit raised{own.rlim_max, own.rlim_max};
    setrlimit(RLIMIT_NOFILE, &raised);
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    ThreadedHttpServer web;
    const int mixedPort = LocalV2rayServer::freePorts(1)[0];
    const nlohmann::ordered_json plan = {{"outbound", server.vless()}, {"mixedPort", mixedPort}};
    ASSERT_TRUE(startChild(plan.dump()));
    const long cap = childSays("front-ready");
    ASSERT_GT(cap, 0) << heard_;
    // Room for the app itself: at least 128 of the 1024, with what the
    // child holds besides (the runner's own and the front's).
    EXPECT_LE(cap * 2, static_cast<long>(kHardLimit) - 128);

    // Connections that never say a word, all at once.
    sockaddr_in front{};
    front.sin_family = AF_INET;
    front.sin_port = htons(static_cast<std::uint16_t>(mixedPort));
    front.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < kIdle; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&front), sizeof front);
        idle_.push_back(fd);
    }
    // Wait until every connect is settled: taken by the front (and held, or
    // reset when a newer one took its place) or dropped by the kernel on
    // a full queue (the client side then believes it is connected).
    std::vector<pollfd> watched;
    for (const int fd : idle_) {
        watched.push_back({fd, POLLOUT, 0});
    }
    long settled = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (settled < kIdle && std::chrono::steady_clock::now() < deadline) {
        poll(watched.data(), watched.size(), 100);
        settled = 0;
        for (const auto& fd : watched) {
            settled += fd.revents != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(settled, kIdle);
    // It kept descriptors of its own meanwhile.
    const auto held = velqor::testing::ProcessSockets::of(child_).descriptors;
    EXPECT_LE(held, kHardLimit - 128);

    EXPECT_EQ(LatencyProbe::fetch(mixedPort, web.url("/after-the-idle"), 20s).value_or(""), "ok");
    EXPECT_EQ(waitpid(child_, &status_, WNOHANG), 0) << "the child's core died";
}

}  // namespace
}  // namespace velqor::proxycore
