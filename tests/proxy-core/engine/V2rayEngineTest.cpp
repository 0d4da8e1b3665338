/*
 * Starts a real v2ray child behind a CoreEngine, or in the last two tests behind a bare
 * V2rayEngine, and checks what a client of the mixed port sees along with the processes, sockets
 * and byte counts behind it. A fixture test calls setOptions before start, since the mixed port,
 * the test URL and the interval reach the core as settings. From then on commands go in through
 * selectOutbound, urlTest, restart and stop, and results come back through two feeds taken before
 * any start. waitForGroups and waitForStatus turn those feeds into conditions with a deadline, and
 * the probes send traffic from the client's side.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/resource.h>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "engine/CoreEngine.h"
#include "engine/LatencyProbe.h"
#include "front/TrojanRequest.h"
#include "support/ChildProcesses.h"
#include "support/FakeTrojanEngine.h"
#include "support/LocalV2rayServer.h"
#include "support/ProcessResources.h"
#include "support/ProcessSockets.h"
#include "support/RefusingPort.h"
#include "support/ThreadedHttpServer.h"
#include "support/UdpEchoServer.h"

// The core on Debian's v2ray, driven as its gRPC service drives it: local
// v2ray servers, a loopback web server and the core's own mixed port, all on
// free loopback ports. Each test ends with no v2ray child left.

namespace velqor::proxycore {
namespace {

using namespace std::chrono_literals;
using velqor::testing::childProcesses;
using velqor::testing::FakeTrojanEngine;
using velqor::testing::ProcessSockets;
using velqor::testing::UdpEchoServer;
using Wire = velqor::testing::LoopbackSocket;
using velqor::testing::LocalV2rayServer;
using velqor::testing::openDescriptors;
using velqor::testing::RefusingPort;
using velqor::testing::threadCount;
using velqor::testing::ThreadedHttpServer;
using Groups = tvcore::OutboundGroupList;

// A file that cannot be opened gives an empty string, so a loop that polls a log may begin before
// the log exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One request through an HTTP proxy at 127.0.0.1:`proxyPort`: a plain
// request for `url`, or (tunnel) a CONNECT to its host first. The answer's
// body, or "" when none came.
std::string viaHttpProxy(int proxyPort, const std::string& url, bool tunnel) {
    const auto parsed = LatencyProbe::parseUrl(url);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The ten seconds bound each recv, not the whole exchange: a proxy that stays silent fails the
    // test instead of hanging it, while a large body may take longer as long as bytes keep coming.
    const timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(proxyPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    const auto sendText = [&](const std::string& text) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error, where SIGPIPE would end the
        // whole test program. A short send counts as a failure, since the few bytes of a request
        // fit in the socket's buffer.
        return send(fd, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    };
    // With a marker this succeeds once the marker is in `answer` and fails if the stream ends or
    // times out first. With an empty marker it reads to the end and returns true for a close, an
    // error and a timeout alike, so the caller has to judge by the body it got.
    const auto receive = [&](const std::string& until) {
        char buffer[4096];
        while (until.empty() || answer.find(until) == std::string::npos) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return until.empty();
            }
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    const std::string authority = parsed->host + ":" + std::to_string(parsed->port);
    // Each later step runs only while `ok` holds, so a refused connection falls through to the one
    // close() below and gives "".
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (ok && tunnel) {
        ok = sendText("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n") &&
             receive("\r\n\r\n") && answer.find(" 200") != std::string::npos;
        // The proxy's own head must go, or the search for the blank line below would stop at it
        // and return the web server's head as part of the body. No byte of the target is lost, as
        // an HTTP server speaks only after the GET.
        answer.clear();
    }
    const std::string target = tunnel ? parsed->target : url;
    // "Connection: close" is what ends receive(""): on a connection kept alive it would sit out
    // the ten-second limit after the body had come.
    ok = ok &&
         sendText("GET " + target + " HTTP/1.1\r\nHost: " + authority +
                  "\r\nConnection: close\r\n\r\n") &&
         receive("");
    close(fd);
    // The first blank line ends the head, and its four characters are skipped. Neither the status
    // nor a transfer encoding is looked at, so an error page's body is returned like any other.
    const auto body = answer.find("\r\n\r\n");
    return ok && body != std::string::npos ? answer.substr(body + 4) : std::string();
}

// A finished TCP handshake is enough for true, whether or not anything could be carried
// afterwards. On loopback a port without a listener refuses at once, so no time limit is set.
bool acceptsConnections(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

// Looks in the first group, the one the tests choose from as "select". The pointer leads into
// `groups` and is good only while that message lives unchanged, which is why the tests keep the
// list from waitForGroups in a variable. Null means that there is no group yet or no such tag.
const tvcore::OutboundInfo* itemOf(const Groups& groups, const std::string& tag) {
    if (groups.items_size() == 0) {
        return nullptr;
    }
    for (const auto& item : groups.items(0).items()) {
        if (item.tag() == tag) {
            return &item;
        }
    }
    return nullptr;
}

// One core for each test, in a temporary directory of its own and on its own mixed port. Servers
// are made in the test bodies, so they are gone before TearDown counts the v2ray children.
class V2rayEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dirs_.isValid());
        // TearDown leaves this variable at "scripted" for the tests that run afterwards, so it has
        // to be cleared before each core is built here.
        qunsetenv("VELQOR_CORE_TEST_ENGINE");
        qunsetenv("VELQOR_CORE_TEST_MIXED_PORT");
        workingDir_ = dirs_.path().toStdString();
        // All three directories are the same one, so box.log and profile.json are both found in
        // workingDir_.
        engine_ = std::make_unique<CoreEngine>(
            CoreDirectories{workingDir_, workingDir_, workingDir_}, false);
        mixedPort_ = LocalV2rayServer::freePorts(1)[0];
        // Both feeds are taken before any start, so what the first start publishes can be waited
        // for afterwards.
        status_ = engine_->watchStatus();
        groups_ = engine_->watchGroups(false);
    }

    void TearDown() override {
        // The core goes first, since its child may run for as long as it does. With the servers
        // already gone, even one v2ray left at this point counts as a failure.
        engine_.reset();
        EXPECT_TRUE(childProcesses("v2ray").empty()) << "a v2ray child outlived its core";
        qputenv("VELQOR_CORE_TEST_ENGINE", "scripted");
    }

    // Keys in `extra` replace the defaults or add to them: {"url-test-interval": 1} turns the 600
    // into 1 and keeps the rest. At 600 s no interval round falls into a short test, so a new
    // result comes from the start or from urlTest. A failed ASSERT here leaves this function
    // alone, and the test body goes on.
    void setOptions(nlohmann::ordered_json extra = nlohmann::ordered_json::object()) {
        nlohmann::ordered_json options = {{"mixed-port", mixedPort_},
                                          {"connection-test-url", web_.url("/test")},
                                          {"url-test-interval", 600},
                                          {"log-level", "warn"}};
        for (const auto& [key, value] : extra.items()) {
            options[key] = value;
        }
        ASSERT_EQ(engine_->changeSettings(options.dump()).messagetype(), tvcore::EMPTY);
    }

    // Writes the outbounds as the profile and starts the core on it. The file stays in place, so a
    // restart can name the same path again.
    tvcore::CoreInfoResponse start(const std::vector<nlohmann::ordered_json>& outbounds) {
        const std::string path = workingDir_ + "/profile.json";
        nlohmann::ordered_json config = {{"outbounds", outbounds}};
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the core is told to read it.
        std::ofstream(path) << config.dump(2);
        tvcore::StartRequest request;
        request.set_configpath(path);
        return engine_->start(request);
    }

    // The latest group list, once `done` holds for it (within 10 s).
    Groups waitForGroups(const std::function<bool(const Groups&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            // A list that arrives replaces the one before it. When none arrives within 100 ms, the
            // condition is tried again on the list already held.
            if (auto item = groups_->next(100ms)) {
                last_ = *item;
            }
            // A list left by an earlier wait may satisfy the condition at once. A wait that needs
            // newer data has to ask for a change, as the 4 MiB download does by comparing with the
            // count before it.
            if (done(last_)) {
                return last_;
            }
        }
        // The failure is not fatal and the last list is still returned, so the caller carries on
        // with a list for which `done` does not hold.
        ADD_FAILURE() << "groups never reached the expected state";
        return last_;
    }

    // Takes states off the feed until the wanted one comes, and drops those it passes. Unlike
    // waitForGroups it remembers nothing between calls: a state that was read once does not
    // satisfy a second wait.
    tvcore::CoreInfoResponse waitForStatus(tvcore::CoreStates state) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        tvcore::CoreInfoResponse seen;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto item = status_->next(100ms)) {
                seen = *item;
                if (seen.corestate() == state) {
                    return seen;
                }
            }
        }
        ADD_FAILURE() << "the core never reached " << tvcore::CoreStates_Name(state);
        return seen;
    }

    QTemporaryDir dirs_;
    std::string workingDir_;
    ThreadedHttpServer web_;
    std::unique_ptr<CoreEngine> engine_;
    int mixedPort_ = 0;
    std::shared_ptr<Feed<tvcore::CoreInfoResponse>> status_;
    std::shared_ptr<Feed<Groups>> groups_;
    // Kept from one waitForGroups call to the next, because the feed hands over a list once and
    // the state may already be the one wanted.
    Groups last_;
};

// Covers the whole path for every protocol the local server offers, next to one outbound whose
// server is down and one of a type that cannot be used. Neither of these two may stop the start or
// be picked by "auto".
TEST_F(V2rayEngineTest, TheMixedPortCarriesSocksAndHttpThroughTheSelectedOutbound) {
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    setOptions();
    // A port with no listener makes an outbound that is correct in form, so the start accepts it
    // and only its latency test can fail.
    const int closedPort = LocalV2rayServer::freePorts(1)[0];
    auto dead = server.vless("Dead");
    dead["server_port"] = closedPort;
    const nlohmann::ordered_json hysteria = {{"type", "hysteria2"},
                                             {"tag", "Hy2"},
                                             {"server", "127.0.0.1"},
                                             {"server_port", 443},
                                             {"password", "x"}};
    const auto started = start(
        {dead, server.vless(), server.vmess(), server.trojan(), server.shadowsocks(), hysteria});
    ASSERT_EQ(started.corestate(), tvcore::STARTED) << started.message();
    ASSERT_EQ(childProcesses("v2ray").size(), 2u);  // the core's and the server's

    // Measured once right after the start, with no request.
    const std::vector<std::string> working = {"VLESS", "VMess", "Trojan", "Shadowsocks"};
    // A delay of 0 means not measured yet, so the wait ends once every outbound has a result, good
    // or failed. Without it the checks below could read a round that is half done.
    const auto tested = waitForGroups([&](const Groups& groups) {
        for (const auto& tag : {"Dead", "VLESS", "VMess", "Trojan", "Shadowsocks", "Hy2"}) {
            const auto* item = itemOf(groups, tag);
            if (item == nullptr || item->urltestdelay() == 0) {
                return false;
            }
        }
        return true;
    });
    for (const auto& tag : working) {
        EXPECT_LT(itemOf(tested, tag)->urltestdelay(), 65000) << tag;
        EXPECT_GT(itemOf(tested, tag)->urltesttime().seconds(), 0) << tag;
    }
    EXPECT_GE(itemOf(tested, "Dead")->urltestdelay(), 65000);
    EXPECT_GE(itemOf(tested, "Hy2")->urltestdelay(), 65000);
    // "auto" follows the lowest delay, never a failed or refused outbound.
    const auto& autoGroup = tested.items(1);
    // Groups come in a fixed order here: index 0 is "select", index 1 is "auto".
    EXPECT_NE(std::find(working.begin(), working.end(), autoGroup.selected()), working.end())
        << autoGroup.selected();
    // Nothing invented about the exit: no lookup address, no address.
    EXPECT_EQ(itemOf(tested, "VLESS")->ipinfo().ip(), "");
    EXPECT_EQ(itemOf(tested, "VLESS")->ipinfo().country_code(), "");

    const auto refused = engine_->selectOutbound("select", "Hy2");
    EXPECT_EQ(refused.code(), tvcommon::FAILED);
    EXPECT_NE(refused.message().find("cannot be used"), std::string::npos) << refused.message();

    for (const auto& tag : working) {
        SCOPED_TRACE(tag);
        // The choice is made before the connections are opened, so each of the three requests
        // below is a new connection through this outbound. The tag in each path keeps the requests
        // apart.
        ASSERT_EQ(engine_->selectOutbound("select", tag).code(), tvcommon::OK);
        EXPECT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/socks-" + tag), 10s).value_or(""),
                  "ok");
        EXPECT_EQ(viaHttpProxy(mixedPort_, web_.url("/plain-" + tag), false), "ok");
        EXPECT_EQ(viaHttpProxy(mixedPort_, web_.url("/tunnel-" + tag), true), "ok");
    }
    // A large answer counts down, its small request up. (Choosing an
    // outbound publishes the groups with their counts.)
    ASSERT_EQ(engine_->selectOutbound("select", "Shadowsocks").code(), tvcommon::OK);
    const auto before = waitForGroups([](const Groups& groups) {
        const auto* item = itemOf(groups, "Shadowsocks");
        return item != nullptr && item->download() > 0;
    });
    // 4 << 20 is 4194304 bytes, far above what the requests before it moved, so a count kept in
    // the wrong direction or for another outbound would stand out.
    constexpr std::int64_t kBody = 4 << 20;
    EXPECT_EQ(viaHttpProxy(mixedPort_, web_.url("/bytes/" + std::to_string(kBody)), true).size(),
              static_cast<std::size_t>(kBody));
    ASSERT_EQ(engine_->selectOutbound("select", "Shadowsocks").code(), tvcommon::OK);
    // The count is compared with `before`, since the total was above zero already and a plain
    // check for that could pass on the older list.
    const auto after = waitForGroups([&](const Groups& groups) {
        const auto* item = itemOf(groups, "Shadowsocks");
        return item != nullptr &&
               item->download() >= itemOf(before, "Shadowsocks")->download() + kBody;
    });
    const auto down =
        itemOf(after, "Shadowsocks")->download() - itemOf(before, "Shadowsocks")->download();
    const auto up =
        itemOf(after, "Shadowsocks")->upload() - itemOf(before, "Shadowsocks")->upload();
    // Counted are the bytes the client exchanged: the body in full, plus less than 1 KiB for the
    // HTTP heads. An outbound protocol's own framing of 4 MiB, or a body counted twice, would go
    // over the limit.
    EXPECT_GE(down, kBody);
    EXPECT_LT(down, kBody + 1024);
    EXPECT_LT(up, 1024);

    // Each outbound carried its own requests, counted for it.
    ASSERT_EQ(engine_->selectOutbound("select", "auto").code(), tvcommon::OK);
    const auto counted = waitForGroups([](const Groups& groups) {
        const auto* item = itemOf(groups, "Shadowsocks");
        return item != nullptr && item->download() > 0;
    });
    for (const auto& tag : working) {
        EXPECT_GT(itemOf(counted, tag)->upload(), 0) << tag;
        EXPECT_GT(itemOf(counted, tag)->download(), 0) << tag;
    }
    // "Dead" was tested but never chosen, so its zero also shows that a latency test leaves the
    // counts alone.
    EXPECT_EQ(itemOf(counted, "Dead")->upload(), 0);

    // The checks below follow without a wait: when stop returns, the mixed port must be closed and
    // the child gone.
    EXPECT_EQ(engine_->stop().corestate(), tvcore::STOPPED);
    EXPECT_FALSE(acceptsConnections(mixedPort_));
    EXPECT_EQ(childProcesses("v2ray").size(), 1u);  // the server's only
}

// Takes a working server away in the middle of a run. Before that, "First" must have a good delay,
// so that the failed one awaited later can come only from a new test.
TEST_F(V2rayEngineTest, AServerThatStopsFailsItsNextTestAndAutoMovesAway) {
    // Held by pointer so that this server can be ended while the core goes on running.
    auto first = std::make_unique<LocalV2rayServer>();
    LocalV2rayServer second;
    ASSERT_EQ(first->error(), "");
    ASSERT_EQ(second.error(), "");
    setOptions();
    ASSERT_EQ(start({first->vless("First"), second.vless("Second")}).corestate(), tvcore::STARTED);
    ASSERT_EQ(engine_->selectOutbound("select", "First").code(), tvcommon::OK);
    waitForGroups([](const Groups& groups) {
        const auto* item = itemOf(groups, "First");
        return item != nullptr && item->urltestdelay() > 0 && item->urltestdelay() < 65000;
    });
    EXPECT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/before"), 10s).value_or(""), "ok");

    first.reset();
    // The selected outbound is dead now: new connections fail...
    EXPECT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/after"), 10s).value_or(""), "");
    // ...its next test fails, and "auto" leaves it.
    ASSERT_EQ(engine_->urlTest("select").code(), tvcommon::OK);
    const auto after = waitForGroups([](const Groups& groups) {
        const auto* item = itemOf(groups, "First");
        return item != nullptr && item->urltestdelay() >= 65000;
    });
    // Read from the very list that shows the failed delay: the move of "auto" has to be published
    // together with the result, not some time later.
    EXPECT_EQ(after.items(1).selected(), "Second");
    ASSERT_EQ(engine_->selectOutbound("select", "auto").code(), tvcommon::OK);
    EXPECT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/auto"), 10s).value_or(""), "ok");
}

// kill -9 of the engine while connected: started again on the same port,
// the core still started; killed again at once, the run ends, its reason
// the signal and nothing the engine said about connections before.
TEST_F(V2rayEngineTest, AKilledEngineIsStartedAgainOnceThenEndsTheRun) {
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    setOptions();
    ASSERT_EQ(start({server.vless()}).corestate(), tvcore::STARTED);
    // Takes the start's states off the feed. The check further down that the feed is empty means
    // something only when STARTED has been read first.
    waitForStatus(tvcore::STARTED);
    ASSERT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/before"), 10s).value_or(""), "ok");
    const pid_t first = engine_->enginePid();
    ASSERT_GT(first, 0);

    ASSERT_EQ(kill(first, SIGKILL), 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The log is watched because the core's state does not move during this recovery, so the
    // status feed has nothing to wait for.
    while (slurp(workingDir_ + "/box.log").find("engine started again") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "not started again";
        // poll with no descriptors is a plain sleep of 5 ms.
        poll(nullptr, 0, 5);
    }
    EXPECT_NE(engine_->enginePid(), first);
    EXPECT_FALSE(status_->next(0ms)) << "the core's state moved";
    EXPECT_EQ(childProcesses("v2ray").size(), 2u);  // the core's new one and the server's
    // Traffic is carried again through the same mixed port.
    EXPECT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/after"), 10s).value_or(""), "ok");
    // A connection the engine reports as failed, by its session.
    const int closedPort = LocalV2rayServer::freePorts(1)[0];
    EXPECT_EQ(LatencyProbe::fetch(mixedPort_,
                                  "http://127.0.0.1:" + std::to_string(closedPort) + "/", 10s),
              std::nullopt);

    ASSERT_EQ(kill(engine_->enginePid(), SIGKILL), 0);
    // The second death publishes STOPPED instead of bringing the engine back once more, and by
    // then the child and the mixed port must both be gone.
    const auto stopped = waitForStatus(tvcore::STOPPED);
    EXPECT_EQ(stopped.messagetype(), tvcore::START_SERVICE);
    EXPECT_EQ(stopped.message(), "v2ray exited (signal Killed)");
    EXPECT_EQ(childProcesses("v2ray").size(), 1u);  // the server's
    EXPECT_FALSE(acceptsConnections(mixedPort_));
    const auto log = slurp(workingDir_ + "/box.log");
    EXPECT_NE(log.find("ERROR engine stopped: v2ray exited (signal Killed); starting it again"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WARNING engine started again"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR core stopped: v2ray exited (signal Killed)"), std::string::npos)
        << log;
    // And it starts again.
    EXPECT_EQ(start({server.vless()}).corestate(), tvcore::STARTED);
}

// Runs every failing start on one core in a row, so anything left by one case would disturb the
// next, and ends with a start that works.
TEST_F(V2rayEngineTest, FailedStartsLeaveNothingRunning) {
    const int closedPort = LocalV2rayServer::freePorts(1)[0];
    // Nothing listens at its server's port, and that is enough: a start does not depend on the
    // server being reachable, as the last line of this test shows.
    const nlohmann::ordered_json usable = {{"type", "trojan"},
                                           {"tag", "T"},
                                           {"server", "127.0.0.1"},
                                           {"server_port", closedPort},
                                           {"password", "pw"}};
    const nlohmann::ordered_json unusable = {
        {"type", "tuic"}, {"tag", "U"}, {"server", "127.0.0.1"}, {"server_port", closedPort}};
    // Something else holds the mixed port.
    RefusingPort holder;
    ASSERT_TRUE(holder.listen());
    const int busyPort = holder.port();

    // One way for a start to fail and the answer it must give. A mixedPort of 0 keeps the
    // fixture's port, a null v2ray leaves the variable unset, and `words` has to appear somewhere
    // in the message.
    struct Case {
        const char* name;
        std::vector<nlohmann::ordered_json> outbounds;
        int mixedPort;
        const char* v2ray;  // VELQOR_V2RAY, or none
        tvcore::MessageType type;
        const char* words;
    };
    const std::vector<Case> cases = {
        {"busy mixed port", {usable}, busyPort, nullptr, tvcore::START_SERVICE, "in use"},
        {"no v2ray", {usable}, 0, "/nonexistent/v2ray", tvcore::START_SERVICE, "not installed"},
        {"v2ray refuses", {usable}, 0, "/bin/false", tvcore::START_SERVICE, "exit code 1"},
        {"nothing carried", {unusable}, 0, nullptr, tvcore::ERROR_BUILDING_CONFIG, "tuic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is set for one start and cleared right after it, before the checks, so the next
        // case looks for v2ray in the usual way again.
        if (c.v2ray != nullptr) {
            qputenv("VELQOR_V2RAY", c.v2ray);
        }
        // The busy port goes in as an extra setting over the default. The next case's setOptions
        // puts the fixture's port back.
        setOptions(c.mixedPort != 0 ? nlohmann::ordered_json{{"mixed-port", c.mixedPort}}
                                    : nlohmann::ordered_json::object());
        const auto reply = start(c.outbounds);
        qunsetenv("VELQOR_V2RAY");
        EXPECT_EQ(reply.corestate(), tvcore::STOPPED);
        EXPECT_EQ(reply.messagetype(), c.type);
        // In the last case no outbound is left to carry, so building the configuration fails and
        // the message names the type. An unusable outbound among usable ones does not stop a
        // start.
        EXPECT_NE(reply.message().find(c.words), std::string::npos) << reply.message();
        EXPECT_TRUE(childProcesses("v2ray").empty());
    }
    setOptions();
    EXPECT_EQ(start({usable}).corestate(), tvcore::STARTED);
}

// Uses no local server, so each v2ray child counted here is the core's own.
TEST_F(V2rayEngineTest, RestartReplacesTheEngineAndStopEndsIt) {
    setOptions();
    const int closedPort = LocalV2rayServer::freePorts(1)[0];
    const nlohmann::ordered_json outbound = {{"type", "shadowsocks"},   {"tag", "S"},
                                             {"server", "127.0.0.1"},   {"server_port", closedPort},
                                             {"method", "aes-256-gcm"}, {"password", "pw"}};
    ASSERT_EQ(start({outbound}).corestate(), tvcore::STARTED);
    const pid_t first = engine_->enginePid();
    tvcore::StartRequest request;
    // start() wrote this file above, so the restart runs on the same profile.
    request.set_configpath(workingDir_ + "/profile.json");
    ASSERT_EQ(engine_->restart(request).corestate(), tvcore::STARTED);
    const auto children = childProcesses("v2ray");
    // Exactly one child means that the old engine had ended by the time restart returned, not
    // merely that a new one had come up.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_NE(children[0], first);
    // Out of this process's group: a signal to the terminal's group reaches
    // the app alone.
    EXPECT_EQ(getpgid(children[0]), children[0]);
    EXPECT_TRUE(acceptsConnections(mixedPort_));
    EXPECT_EQ(engine_->stop().corestate(), tvcore::STOPPED);
    EXPECT_TRUE(childProcesses("v2ray").empty());
}

// v2ray tells that it started only at its warning level: every log level the
// options offer still starts.
TEST_F(V2rayEngineTest, EveryLogLevelStarts) {
    const int closedPort = LocalV2rayServer::freePorts(1)[0];
    const nlohmann::ordered_json outbound = {{"type", "shadowsocks"},   {"tag", "S"},
                                             {"server", "127.0.0.1"},   {"server_port", closedPort},
                                             {"method", "aes-256-gcm"}, {"password", "pw"}};
    for (const char* level : {"trace", "debug", "info", "warn", "error", "fatal", "panic"}) {
        SCOPED_TRACE(level);
        // The settings change before each start, and the stop at the end of each pass ends the
        // run, so every level gets an engine of its own on the same mixed port.
        setOptions({{"log-level", level}});
        ASSERT_EQ(start({outbound}).corestate(), tvcore::STARTED);
        EXPECT_EQ(engine_->stop().corestate(), tvcore::STOPPED);
    }
}

// Latency tests come every interval for as long as the core runs: each
// round's sockets and threads end with it, here and in v2ray.
TEST_F(V2rayEngineTest, LatencyTestRoundsLeaveNoDescriptorsOrThreadsBehind) {
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    // A one-second interval lets the core's own rounds run among those asked for, so both ways of
    // starting a round are covered.
    setOptions({{"url-test-interval", 1}});
    // The server turns a stranger away at once.
    auto stranger = server.vless("Stranger");
    stranger["uuid"] = "00000000-0000-4000-8000-000000000000";
    // One outbound that answers and one that is turned away, so tests that succeed and tests that
    // fail both have to give back what they opened.
    ASSERT_EQ(start({server.vless(), stranger}).corestate(), tvcore::STARTED);
    waitForGroups([](const Groups& groups) {
        const auto* live = itemOf(groups, "VLESS");
        const auto* gone = itemOf(groups, "Stranger");
        return live != nullptr && gone != nullptr && live->urltestdelay() > 0 &&
               gone->urltestdelay() >= 65000;
    });
    const pid_t child = engine_->enginePid();
    const auto childDescriptors = [child] {
        // Each entry in the child's /proc fd directory is one open descriptor. The walk is done
        // anew on every call, so the lambda gives the present count.
        return std::distance(
            std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd"),
            std::filesystem::directory_iterator());
    };
    // The baseline is taken after the first results are in, so whatever the core and v2ray keep
    // open for good is already part of it.
    const auto descriptors = openDescriptors().size();
    const auto threads = threadCount();
    const auto engineDescriptors = childDescriptors();

    // Rounds on request, with those of the interval among them. The answer
    // is that of the condition's last evaluation: rounds keep coming every
    // second, so a second look may find one under way.
    const auto within = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        for (;;) {
            // The condition is tried before the clock is looked at, so it is evaluated at least
            // once and a late success still counts.
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            poll(nullptr, 0, 5);
        }
    };
    // Forty rounds make a small leak plain: a single descriptor left by each would stand 40 above
    // the baseline.
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        // The count is read before the round is asked for, and the wait for a further request
        // keeps the forty calls from being fired off in one burst.
        const int seen = web_.requests();
        ASSERT_EQ(engine_->urlTest("").code(), tvcommon::OK);
        ASSERT_TRUE(within([&] { return web_.requests() > seen; })) << "round " << round;
    }
    // And a round of the interval's own after them.
    const int requested = web_.requests();
    ASSERT_TRUE(within([&] { return web_.requests() > requested; }));

    std::string counts;
    EXPECT_TRUE(within([&] {
        const auto nowDescriptors = openDescriptors().size();
        const auto nowThreads = threadCount();
        const auto nowEngine = childDescriptors();
        // Built anew on each look, so a failure prints the numbers of the last evaluation and not
        // those of the first.
        counts = "descriptors " + std::to_string(nowDescriptors) + " (" +
                 std::to_string(descriptors) + " before), threads " + std::to_string(nowThreads) +
                 " (" + std::to_string(threads) + "), v2ray's descriptors " +
                 std::to_string(nowEngine) + " (" + std::to_string(engineDescriptors) + ")";
        // Compared with "at most", as a count may also fall below its baseline. A round under way
        // raises the numbers for a moment, so the look is repeated, while something left behind
        // would keep them up until the deadline.
        return nowDescriptors <= descriptors && nowThreads <= threads &&
               nowEngine <= engineDescriptors;
    })) << counts;
    EXPECT_EQ(engine_->stop().corestate(), tvcore::STOPPED);
}

// A SOCKS5 UDP association through the mixed port: the control connection
// and the relay's port, or (-1, 0).
std::pair<int, int> associate(int mixedPort) {
    const int control = Wire::connectTo(mixedPort);
    // The greeting and the UDP request go out in one write, without waiting for the answer to the
    // first. That answer and the reply are then read together below.
    if (control < 0 || !Wire::say(control, std::string{5, 1, 0, 5, 3, 0, 1, 0, 0, 0, 0, 0, 0})) {
        return {-1, 0};
    }
    // Two bytes answer the greeting and ten the request: index 3 is the reply's status, where 0 is
    // success, and the last two bytes are the relay's port.
    const auto reply = Wire::hear(control, 12);
    if (reply.size() != 12 || reply[3] != 0) {
        close(control);
        return {-1, 0};
    }
    // The port comes high byte first: 0x1F and 0x90 give 31 * 256 + 144 = 8080. The casts matter
    // because a plain char may be signed, and 0x90 would then spread its sign over the high byte.
    // The caller owns the control connection and must keep it open while it uses the relay, as a
    // SOCKS5 association ends with it.
    return {control,
            (static_cast<unsigned char>(reply[10]) << 8) | static_cast<unsigned char>(reply[11])};
}

// Sends `payload` to 127.0.0.1:`to` by the relay at `relayPort` and gives
// the answer's payload, or "" when none came within 10 s.
std::string echoedThrough(int udp, int relayPort, int to, const std::string& payload) {
    std::string datagram{0, 0, 0, 1, 127, 0, 0, 1};
    // The port goes in high byte first: 5353 becomes 0x14 and 0xE9.
    datagram += static_cast<char>(to >> 8);
    datagram += static_cast<char>(to & 0xFF);
    // Copied before the payload is added. The relay puts the sender's address in front of an
    // answer, and the echo server answers from the port it was reached at, so the same bytes must
    // come back.
    const std::string header = datagram;
    datagram += payload;
    sockaddr_in relay{};
    relay.sin_family = AF_INET;
    relay.sin_port = htons(static_cast<std::uint16_t>(relayPort));
    relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Datagrams may be lost: a few tries, each waited for.
    for (int attempt = 0; attempt < 5; ++attempt) {
        sendto(udp, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&relay),
               sizeof relay);
        pollfd ready{udp, POLLIN, 0};
        // Two seconds for each of five tries make the ten seconds promised above. All tries send
        // the same datagram, so a late answer to an earlier one is as good.
        if (poll(&ready, 1, 2000) != 1) {
            continue;
        }
        char buffer[2048];
        const ssize_t n = recv(udp, buffer, sizeof buffer, 0);
        const std::string answer(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        // An answer under another header gives "" at once, without a further try, so a datagram
        // from a wrong address shows up as a failure.
        return answer.rfind(header, 0) == 0 ? answer.substr(header.size()) : std::string();
    }
    return {};
}

// Sends one datagram by each protocol and checks both the echo and the counts of the outbound that
// carried it.
TEST_F(V2rayEngineTest, DatagramsGoThroughTheSelectedOutbound) {
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    UdpEchoServer echo;
    setOptions();
    ASSERT_EQ(
        start({server.vless(), server.vmess(), server.trojan(), server.shadowsocks()}).corestate(),
        tvcore::STARTED);
    const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose. The one socket serves all four outbounds, so the relay sees
    // the same source address each time.
    bind(udp, reinterpret_cast<sockaddr*>(&local), sizeof local);
    for (const char* tag : {"VLESS", "VMess", "Trojan", "Shadowsocks"}) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(engine_->selectOutbound("select", tag).code(), tvcommon::OK);
        // A new association is opened after each choice, so its datagrams belong to the outbound
        // just selected.
        const auto [control, relayPort] = associate(mixedPort_);
        ASSERT_GE(control, 0);
        EXPECT_EQ(echoedThrough(udp, relayPort, echo.port(), std::string("hello ") + tag),
                  std::string("hello ") + tag);
        close(control);
        // Choosing the same outbound again changes nothing about the route. It makes the core
        // publish the groups with their present counts.
        ASSERT_EQ(engine_->selectOutbound("select", tag).code(), tvcommon::OK);
        const auto counted = waitForGroups([&](const Groups& groups) {
            const auto* item = itemOf(groups, tag);
            return item != nullptr && item->download() > 0;
        });
        // "hello " is six bytes, so VLESS must show at least 11 sent. More is allowed, since a
        // datagram may have been sent again.
        EXPECT_GE(itemOf(counted, tag)->upload(), static_cast<std::int64_t>(std::strlen(tag) + 6));
    }
    close(udp);
}

// The engine listens on one TCP port and no UDP port, and carries nothing
// for a program that does not know an outbound's password of this run.
TEST_F(V2rayEngineTest, OnlyTheFrontGetsThroughTheEngine) {
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    UdpEchoServer echo;
    setOptions();
    ASSERT_EQ(start({server.vless(), server.shadowsocks()}).corestate(), tvcore::STARTED);
    // A measured delay is waited for before the web server's requests are counted, since the count
    // has to rise by exactly one further down.
    waitForGroups([](const Groups& groups) {
        const auto* item = itemOf(groups, "Shadowsocks");
        return item != nullptr && item->urltestdelay() > 0;
    });
    const auto sockets = ProcessSockets::of(engine_->enginePid());
    // Fatal on purpose: the next lines take the first port of the set, which needs one to be
    // there.
    ASSERT_EQ(sockets.listeningTcpPorts.size(), 1u);
    EXPECT_EQ(sockets.udpSockets, 0u);
    const int enginePort = *sockets.listeningTcpPorts.begin();
    const int requests = web_.requests();

    const auto target =
        *ProxyAddress::fromHost("127.0.0.1", static_cast<std::uint16_t>(web_.port()));
    const std::string get = "GET /stolen HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // The same GET in three wrappings that the engine's port might take: two common proxy
    // protocols, and trojan with a key that is not one of this run's.
    const std::vector<std::pair<const char*, std::string>> attempts = {
        {"SOCKS5", FakeTrojanEngine::socksConnect(target) + get},
        {"HTTP proxy", "GET " + web_.url("/stolen") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"trojan with a password of its own",
         TrojanRequest::header(TrojanRequest::keyOf("guess"), TrojanRequest::Command::connect,
                               target) +
             get},
    };
    for (const auto& [name, sent] : attempts) {
        SCOPED_TRACE(name);
        const int fd = Wire::connectTo(enginePort);
        ASSERT_GE(fd, 0);
        Wire::say(fd, sent);
        // An empty result means that the text never came, so the answer of the web server did not
        // reach this client.
        EXPECT_EQ(Wire::hearUntil(fd, "HTTP/1.1 200"), "");
        close(fd);
    }
    // Datagrams to its port (SOCKS5 and trojan framed) find no socket.
    std::string framed;
    TrojanRequest::appendDatagram(framed, *ProxyAddress::fromHost("127.0.0.1", echo.port()), "x");
    const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(enginePort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The first seven bytes of the trojan frame are address type, IPv4 address and port, laid out
    // as SOCKS5 has them. The SOCKS5 datagram is therefore three zero bytes, those seven and the
    // payload.
    for (const auto& datagram : {std::string{0, 0, 0} + framed.substr(0, 7) + "x", framed}) {
        sendto(udp, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof to);
    }
    close(udp);

    // What the front sends goes through, and only that reached the servers.
    EXPECT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/through"), 10s).value_or(""), "ok");
    // Exactly one more than before: the fetch just made, and none of the three attempts.
    EXPECT_EQ(web_.requests(), requests + 1);
    EXPECT_EQ(echo.received(), 0);
}

// A stream that ends at its close, cut by the engine's death, ends in a
// reset at the client: never in an end it could take for the whole.
TEST_F(V2rayEngineTest, AStreamCutByTheEnginesDeathEndsInAReset) {
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    // Answers every connection with an HTTP/1.0 head and no length, then
    // bytes until the client is gone (256 MiB at most).
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    // The bind asked for port 0, so the port the kernel chose has to be read back before the URL
    // can be built.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int streamPort = ntohs(address.sin_port);
    std::atomic<bool> serving{true};
    std::thread streamer([&] {
        std::vector<std::thread> streams;
        while (serving) {
            pollfd ready{listener, POLLIN, 0};
            // Waits at most 100 ms at a time, so the thread sees `serving` turn false even when no
            // client comes.
            if (poll(&ready, 1, 100) != 1) {
                continue;
            }
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            // Each client gets its own thread, so a stream that blocks on a slow reader does not
            // hold up the next accept. `fd` is copied because it belongs to one pass of the loop,
            // while `serving` outlives the threads, as all of them are joined.
            streams.emplace_back([fd, &serving] {
                const std::string chunk(64 * 1024, 's');
                Wire::say(fd, "HTTP/1.0 200 OK\r\n\r\n");
                // 4096 chunks of 64 KiB are the 256 MiB. The stream ends sooner when a write fails
                // or the test is done.
                for (int i = 0; i < 4096 && serving; ++i) {
                    if (!Wire::say(fd, chunk)) {
                        break;
                    }
                }
                close(fd);
            });
        }
        for (auto& stream : streams) {
            stream.join();
        }
    });

    setOptions();
    const auto url = "http://127.0.0.1:" + std::to_string(streamPort) + "/stream";
    // The front handles the two kinds of client differently up to the first byte of the answer, so
    // the cut is tried with each.
    for (const bool socks : {true, false}) {
        SCOPED_TRACE(socks ? "by SOCKS5" : "by an HTTP/1.0 request");
        ASSERT_EQ(start({server.vless()}).corestate(), tvcore::STARTED);
        const int fd = Wire::connectTo(mixedPort_);
        if (socks) {
            ASSERT_TRUE(Wire::say(fd, FakeTrojanEngine::socksConnect(*ProxyAddress::fromHost(
                                          "127.0.0.1", static_cast<std::uint16_t>(streamPort)))));
            // The whole reply is read and compared here, so that the HTTP head is the next thing
            // on the connection.
            ASSERT_EQ(Wire::hear(fd, 12), FakeTrojanEngine::socksAccepted());
            ASSERT_TRUE(Wire::say(fd, "GET /stream HTTP/1.0\r\n\r\n"));
        } else {
            ASSERT_TRUE(Wire::say(fd, "GET " + url + " HTTP/1.0\r\n\r\n"));
        }
        // The head is exactly 19 bytes, 15 of text and 4 for the line ends, so the read stops just
        // before the first byte of the stream.
        EXPECT_EQ(Wire::hear(fd, 19), "HTTP/1.0 200 OK\r\n\r\n");
        // These bytes show that the stream is flowing, and they are far from its 256 MiB, so the
        // kill falls in the middle of it.
        EXPECT_EQ(Wire::hear(fd, 100000).size(), 100000u);
        ASSERT_EQ(kill(engine_->enginePid(), SIGKILL), 0);
        EXPECT_EQ(Wire::endOf(fd), Wire::End::reset);
        close(fd);
        // Ends the run, including an engine that may have been started again after the kill, so
        // the second pass begins with a fresh start.
        engine_->stop();
    }
    // The order matters: the flag lets the loops finish, the join waits for them, and only then
    // may the listener be closed, since the thread polls it until the end.
    serving = false;
    streamer.join();
    close(listener);
}

// The engine's descriptors and listening ports stay the same from one
// outbound to ten thousand, with the soft descriptor limit at 1024.
TEST_F(V2rayEngineTest, TenThousandOutboundsTakeNoMoreOfTheEngineThanOne) {
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit lowered = saved;
    // Lowers the soft limit to 1024, or leaves it where it is if it is already less. It must be
    // set before the start, because a child process inherits the limits in force when it is made.
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<ProcessSockets> seen;
    for (const std::size_t count : {std::size_t{1}, std::size_t{10'000}}) {
        SCOPED_TRACE(count);
        ProxyEngine::Plan plan;
        for (std::size_t i = 0; i < count; ++i) {
            // All outbounds lead to the same server under the tags V0, V1 and so on, so the number
            // of outbounds is the only thing that grows.
            plan.outbounds.push_back(server.vless("V" + std::to_string(i)));
        }
        plan.mixedPort = mixedPort_;
        // Lives for one pass: it is destroyed at the end of the loop body, which frees the mixed
        // port for the next engine.
        V2rayEngine engine;
        // start answers with the text of an error, and an empty one means success.
        ASSERT_EQ(engine.start(plan), "");
        // Outbounds go by index. The last one carries the fetch and the first one is measured, so
        // with ten thousand of them both ends of the list are shown to work.
        engine.route(count - 1);
        EXPECT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/last"), 10s).value_or(""), "ok");
        EXPECT_LT(engine.measure(0, web_.url("/first"), 10s), ProxyEngine::failedDelay);
        // Taken while the engine still runs and after both requests, so what these needed is part
        // of the count in either pass.
        seen.push_back(ProcessSockets::of(engine.childPid()));
        // Counted for the outbound it went through; latency tests are not.
        EXPECT_GT(engine.traffic(count - 1).download, 2);
        // With one outbound, index 0 is the one that carried the fetch. With ten thousand it was
        // only measured, so its count must have stayed at 0.
        EXPECT_EQ(engine.traffic(0).download, count == 1 ? engine.traffic(count - 1).download : 0);
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].listeningTcpPorts.size(), 1u);
    EXPECT_EQ(seen[1].udpSockets, 0u);
    // Two descriptors of leeway cover small differences from one moment to the next, while a
    // descriptor for each outbound would add thousands.
    EXPECT_LE(seen[1].descriptors, seen[0].descriptors + 2)
        << seen[0].descriptors << " with one outbound";
}

// After v2ray died the engine starts it again on the same configuration
// and port, the mixed port open all along: what it carried was reset, new
// connections go through.
TEST_F(V2rayEngineTest, RespawnBringsTheSameEngineBackBehindTheSameMixedPort) {
    LocalV2rayServer server;
    ASSERT_EQ(server.error(), "");
    ProxyEngine::Plan plan;
    plan.outbounds = {server.vless(), server.shadowsocks()};
    plan.mixedPort = mixedPort_;
    V2rayEngine engine;
    EXPECT_NE(engine.restart(), "") << "nothing to bring back before a start";
    ASSERT_EQ(engine.start(plan), "");
    // Chosen once, before the engine dies, and not again. The count for index 1 at the end shows
    // that the choice outlived the restart.
    engine.route(1);
    const int enginePort = engine.enginePort();
    const pid_t first = engine.childPid();
    ASSERT_EQ(kill(first, SIGKILL), 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits until the engine has noticed the death and no longer names the dead child, so that the
    // restart below does not come too early.
    while (engine.childPid() == first && std::chrono::steady_clock::now() < deadline) {
        poll(nullptr, 0, 5);
    }
    // At this point no v2ray stands behind the mixed port, yet it has to accept.
    EXPECT_TRUE(acceptsConnections(mixedPort_));
    ASSERT_EQ(engine.restart(), "");
    EXPECT_NE(engine.childPid(), first);
    EXPECT_EQ(engine.enginePort(), enginePort);
    EXPECT_EQ(ProcessSockets::of(engine.childPid()).listeningTcpPorts, std::set<int>{enginePort});
    EXPECT_EQ(LatencyProbe::fetch(mixedPort_, web_.url("/again"), 10s).value_or(""), "ok");
    // Nothing was fetched before the kill, so these bytes were carried by the new child and
    // counted for outbound 1.
    EXPECT_GT(engine.traffic(1).download, 0);
    engine.stop();
    EXPECT_FALSE(acceptsConnections(mixedPort_));
}

}  // namespace
}  // namespace velqor::proxycore
