#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "front/MixedPortFront.h"
#include "front/TrojanRequest.h"
#include "support/FakeTrojanEngine.h"
#include "support/FreePort.h"
#include "support/ProcessResources.h"

// The front under abuse: deadlines on a fake clock, the cap on connections
// and what it does at the cap, and a process out of descriptors; against
// a fake engine the test serves itself.

namespace velqor::proxycore {
namespace {

using namespace std::chrono_literals;
using velqor::testing::FakeTrojanEngine;
using End = velqor::testing::LoopbackSocket::End;
using Wire = velqor::testing::LoopbackSocket;

class MixedPortFrontLimitsTest : public ::testing::Test {
  protected:
    void listenWith(std::size_t reserved = 128) {
        MixedPortFront::Settings settings;
        settings.enginePort = engine_.port();
        settings.keys = {TrojanRequest::keyOf("pw")};
        settings.clock = [this] { return start_ + std::chrono::milliseconds(elapsedMs_.load()); };
        settings.reservedDescriptors = reserved;
        port_ = velqor::testing::freePort();
        ASSERT_EQ(front_.listen("127.0.0.1", port_, std::move(settings)), "");
        front_.setTarget(0);
    }

    void TearDown() override {
        front_.stop();
        for (const int fd : open_) {
            close(fd);
        }
    }

    void advance(std::chrono::milliseconds by) {
        elapsedMs_ += by.count();
        front_.recheckDeadlines();
    }

    int client() {
        const int fd = Wire::connectTo(port_);
        open_.push_back(fd);
        return fd;
    }

    // A relayed connection: the client's end, and the engine's.
    std::pair<int, int> relayed() {
        const int fd = client();
        const auto to = *ProxyAddress::fromHost("192.0.2.1", 80);
        if (!Wire::say(fd, FakeTrojanEngine::socksConnect(to)) ||
            Wire::hear(fd, 12) != FakeTrojanEngine::socksAccepted()) {
            return {-1, -1};
        }
        const int stream = engine_.accept();
        return {fd, FakeTrojanEngine::readHeader(stream) ? stream : -1};
    }

    // Whether bytes go both ways on a relayed connection.
    static bool carries(const std::pair<int, int>& relay) {
        return Wire::say(relay.first, "ping") && Wire::hear(relay.second, 4) == "ping" &&
               Wire::say(relay.second, "pong") && Wire::hear(relay.first, 4) == "pong";
    }

    // A round of the front's loop after this call, seen from a new client
    // answered by it.
    void roundTrip() {
        const int fd = Wire::connectTo(port_);
        EXPECT_EQ(Wire::say(fd, std::string{5, 1, 0}) ? Wire::hear(fd, 2) : "",
                  (std::string{5, 0}));
        close(fd);
    }

    static bool stillOpen(int fd) {
        pollfd ready{fd, POLLIN, 0};
        return poll(&ready, 1, 0) == 0;
    }

    static bool within(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            poll(nullptr, 0, 5);
        }
        return true;
    }

    FakeTrojanEngine engine_;
    MixedPortFront front_;
    int port_ = 0;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> elapsedMs_{0};
    std::vector<int> open_;
};

TEST_F(MixedPortFrontLimitsTest, HandshakesEndAfterTenSecondsAndSilentRelaysAfterFiveMinutes) {
    listenWith();
    const int silent = client();
    const int halfHead = client();
    ASSERT_TRUE(Wire::say(halfHead, "GET http://a.test/ HTTP/1.1\r\nHost: a"));
    const int greetedOnly = client();
    ASSERT_TRUE(Wire::say(greetedOnly, std::string{5, 1, 0}));
    EXPECT_EQ(Wire::hear(greetedOnly, 2), (std::string{5, 0}));
    const auto relay = relayed();
    ASSERT_GE(relay.second, 0);
    ASSERT_TRUE(within([&] { return front_.openConnections() == 4; }));

    advance(9'900ms);
    ASSERT_TRUE(carries(relay));
    for (const int fd : {silent, halfHead, greetedOnly}) {
        EXPECT_TRUE(stillOpen(fd));
    }
    advance(200ms);
    for (const int fd : {silent, halfHead, greetedOnly}) {
        EXPECT_EQ(Wire::endOf(fd), End::reset);
    }
    // A relayed connection takes no notice of the handshake limit.
    ASSERT_TRUE(carries(relay));

    advance(299'000ms);
    roundTrip();
    EXPECT_TRUE(stillOpen(relay.first));
    advance(1'100ms);
    EXPECT_EQ(Wire::endOf(relay.first), End::reset);
    EXPECT_EQ(Wire::endOf(relay.second), End::reset);
    EXPECT_TRUE(within([&] { return front_.openConnections() == 0; }));
}

// At the cap a newcomer takes the place of the oldest connection still in
// its handshake; with none, of a relayed one idle for the handshake limit;
// with none of those either, it waits.
TEST_F(MixedPortFrontLimitsTest, AtTheCapANewClientTakesTheOldestIdlersPlace) {
    // The cap at a handful: all the limit allows but eight descriptors.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const std::size_t inUse = velqor::testing::openDescriptors().size() + 8;  // the front's own
    listenWith(static_cast<std::size_t>(limit.rlim_cur) - inUse - 8);
    const std::size_t cap = front_.connectionCap();
    ASSERT_GE(cap, 2u);
    ASSERT_LE(cap, 8u);

    std::vector<int> idle;
    for (std::size_t i = 0; i < cap; ++i) {
        idle.push_back(client());
        ASSERT_TRUE(within([&] { return front_.openConnections() == i + 1; }));
        advance(1ms);
    }
    // Each newcomer evicts the oldest handshake; none reaches beyond the cap.
    std::vector<std::pair<int, int>> relays;
    for (std::size_t i = 0; i < cap; ++i) {
        relays.push_back(relayed());
        ASSERT_GE(relays.back().second, 0) << "newcomer " << i;
        EXPECT_EQ(Wire::endOf(idle[i]), End::reset);
        EXPECT_EQ(front_.openConnections(), cap);
    }
    // All relayed now, and lately active: a newcomer waits.
    const int waiting = client();
    ASSERT_TRUE(Wire::say(
        waiting, FakeTrojanEngine::socksConnect(*ProxyAddress::fromHost("192.0.2.2", 80))));
    ASSERT_TRUE(within([&] { return front_.acceptPaused(); }));
    for (const auto& relay : relays) {
        EXPECT_TRUE(carries(relay));
    }
    EXPECT_TRUE(stillOpen(waiting));
    // Idle long enough, the one idle the longest gives way.
    for (std::size_t i = 1; i < relays.size(); ++i) {
        advance(1ms);
        ASSERT_TRUE(carries(relays[i]));
    }
    advance(10'000ms);
    EXPECT_EQ(Wire::hear(waiting, 12), FakeTrojanEngine::socksAccepted());
    EXPECT_EQ(Wire::endOf(relays[0].first), End::reset);
    EXPECT_TRUE(carries(relays[1]));
}

// How descriptors come back to a front that ran out of them.
enum class FreedBy { closingSpareDescriptors, endingTheOpenConnection };

class MixedPortFrontOutOfDescriptorsTest : public MixedPortFrontLimitsTest,
                                           public ::testing::WithParamInterface<FreedBy> {
  protected:
    // Takes every descriptor this process may still open, under a soft limit
    // lowered to a little above the highest one in use; gives them back and
    // restores the limit when released or destroyed.
    class DescriptorsTaken {
      public:
        DescriptorsTaken() {
            getrlimit(RLIMIT_NOFILE, &saved_);
            const int base = open("/dev/null", O_RDONLY | O_CLOEXEC);
            taken_.push_back(base);
            const auto inUse = velqor::testing::openDescriptors();
            const int highest = inUse.empty() ? 2 : *std::max_element(inUse.begin(), inUse.end());
            rlimit lowered = saved_;
            lowered.rlim_cur = static_cast<rlim_t>(highest) + 32;
            setrlimit(RLIMIT_NOFILE, &lowered);
            for (;;) {
                const int fd = fcntl(base, F_DUPFD_CLOEXEC, 0);
                if (fd < 0) {
                    exhausted_ = errno == EMFILE;
                    break;
                }
                taken_.push_back(fd);
            }
        }
        ~DescriptorsTaken() { release(); }
        DescriptorsTaken(const DescriptorsTaken&) = delete;
        DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

        bool exhausted() const { return exhausted_; }
        void release() {
            for (const int fd : taken_) {
                ::close(fd);
            }
            taken_.clear();
            setrlimit(RLIMIT_NOFILE, &saved_);
        }

      private:
        rlimit saved_{};
        std::vector<int> taken_;
        bool exhausted_ = false;
    };

    // A socket made now and connected later, when the process may have no
    // descriptor left to make one.
    int socketForLater() {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        open_.push_back(fd);
        return fd;
    }

    bool connectToFront(int fd) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
};

TEST_P(MixedPortFrontOutOfDescriptorsTest, ItRestsFromAcceptingAndResumesWhenSomeComeBack) {
    listenWith();
    const auto first = relayed();
    ASSERT_GE(first.second, 0);
    const int second = socketForLater();
    // The engine's side of the second, accepted before there is none left.
    const auto to = *ProxyAddress::fromHost("192.0.2.2", 80);

    DescriptorsTaken taken;
    ASSERT_TRUE(taken.exhausted());
    // The kernel completes the hand-shake; the front cannot take it.
    ASSERT_TRUE(connectToFront(second));
    ASSERT_TRUE(Wire::say(second, FakeTrojanEngine::socksConnect(to)));
    ASSERT_TRUE(within([&] { return front_.acceptPaused(); }));
    EXPECT_EQ(front_.openConnections(), 1u);

    // The connection it already has goes on both ways.
    EXPECT_TRUE(carries(first));
    EXPECT_TRUE(front_.acceptPaused());

    std::size_t expectedOpen = 2;
    if (GetParam() == FreedBy::closingSpareDescriptors) {
        taken.release();
    } else {
        // Both ends say goodbye without the test giving up a descriptor;
        // the front's two make room for the waiting client and its stream.
        shutdown(first.first, SHUT_WR);
        EXPECT_EQ(Wire::hear(first.second, 1), "");
        shutdown(first.second, SHUT_WR);
        EXPECT_EQ(Wire::hear(first.first, 1), "");
        expectedOpen = 1;
    }
    ASSERT_TRUE(
        within([&] { return !front_.acceptPaused() && front_.openConnections() == expectedOpen; }));
    EXPECT_EQ(Wire::hear(second, 12), FakeTrojanEngine::socksAccepted());
    taken.release();
    const int stream = engine_.accept();
    ASSERT_GE(stream, 0);
    ASSERT_TRUE(FakeTrojanEngine::readHeader(stream));
    ASSERT_TRUE(Wire::say(stream, "answer"));
    EXPECT_EQ(Wire::hear(second, 6), "answer");
}

INSTANTIATE_TEST_SUITE_P(Descriptors, MixedPortFrontOutOfDescriptorsTest,
                         ::testing::Values(FreedBy::closingSpareDescriptors,
                                           FreedBy::endingTheOpenConnection),
                         [](const auto& info) {
                             return info.param == FreedBy::closingSpareDescriptors
                                        ? "ClosingSpareDescriptors"
                                        : "EndingTheOpenConnection";
                         });

}  // namespace
}  // namespace velqor::proxycore
