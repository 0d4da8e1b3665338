#include "MixedPortFront.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/FreePort.h"
#include "support/ProcessResources.h"

// The mixed port's front on its own, relaying to a loopback listener the
// test serves itself, so that every descriptor the test needs is in its
// hands.

namespace velqor::standin {
namespace {

using namespace std::chrono_literals;

// How descriptors come back to a front that ran out of them.
enum class FreedBy { closingSpareDescriptors, endingTheOpenConnection };

class MixedPortFrontTest : public ::testing::TestWithParam<FreedBy> {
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

    void SetUp() override {
        upstream_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(upstream_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(upstream_, 16), 0);
        getsockname(upstream_, reinterpret_cast<sockaddr*>(&address), &length);
        const int upstreamPort = ntohs(address.sin_port);
        frontPort_ = velqor::testing::freePort();
        ASSERT_EQ(front_.listen("127.0.0.1", frontPort_, 1), "");
        front_.setTarget({upstreamPort, upstreamPort, 0});
    }

    void TearDown() override {
        front_.stop();
        for (const int fd : open_) {
            ::close(fd);
        }
        ::close(upstream_);
    }

    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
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

    // A socket made now and connected later, when the process may have no
    // descriptor left to make one.
    int socketForLater() {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        open_.push_back(fd);
        return fd;
    }

    bool connectToFront(int fd) const {
        const sockaddr_in address = loopback(frontPort_);
        return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    // The front's connection to the upstream listener, or -1.
    int acceptUpstream() {
        pollfd ready{upstream_, POLLIN, 0};
        if (poll(&ready, 1, 10000) != 1) {
            return -1;
        }
        const int fd = accept4(upstream_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            open_.push_back(fd);
        }
        return fd;
    }

    static bool say(int fd, const std::string& text) {
        return send(fd, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }

    // What arrives on `fd` until `count` bytes or its end (10 s at most).
    static std::string hear(int fd, std::size_t count) {
        std::string heard;
        char buffer[256];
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

    MixedPortFront front_;
    int upstream_ = -1;
    int frontPort_ = 0;
    std::vector<int> open_;
};

TEST_P(MixedPortFrontTest, OutOfDescriptorsItRestsFromAcceptingAndResumesWhenSomeComeBack) {
    const int first = socketForLater();
    ASSERT_TRUE(connectToFront(first));
    ASSERT_TRUE(say(first, "GET first"));
    const int firstUpstream = acceptUpstream();
    ASSERT_GE(firstUpstream, 0);
    ASSERT_EQ(hear(firstUpstream, 9), "GET first");
    const int second = socketForLater();

    DescriptorsTaken taken;
    ASSERT_TRUE(taken.exhausted());
    // The kernel completes the hand-shake; the front cannot take it.
    ASSERT_TRUE(connectToFront(second));
    ASSERT_TRUE(say(second, "GET second"));
    ASSERT_TRUE(within([&] { return front_.acceptPaused(); }));
    EXPECT_EQ(front_.openConnections(), 1u);

    // The connection it already has goes on both ways.
    ASSERT_TRUE(say(first, "ping"));
    EXPECT_EQ(hear(firstUpstream, 4), "ping");
    ASSERT_TRUE(say(firstUpstream, "pong"));
    EXPECT_EQ(hear(first, 4), "pong");
    EXPECT_TRUE(front_.acceptPaused());

    std::size_t expectedOpen = 2;
    if (GetParam() == FreedBy::closingSpareDescriptors) {
        taken.release();
    } else {
        // Both ends say goodbye without the test giving up a descriptor;
        // the front's two make room for the waiting client and its relay.
        shutdown(first, SHUT_WR);
        EXPECT_EQ(hear(firstUpstream, 1), "");
        shutdown(firstUpstream, SHUT_WR);
        EXPECT_EQ(hear(first, 1), "");
        expectedOpen = 1;
    }
    ASSERT_TRUE(
        within([&] { return !front_.acceptPaused() && front_.openConnections() == expectedOpen; }));
    taken.release();

    const int secondUpstream = acceptUpstream();
    ASSERT_GE(secondUpstream, 0);
    EXPECT_EQ(hear(secondUpstream, 10), "GET second");
    ASSERT_TRUE(say(secondUpstream, "answer"));
    EXPECT_EQ(hear(second, 6), "answer");
}

INSTANTIATE_TEST_SUITE_P(Descriptors, MixedPortFrontTest,
                         ::testing::Values(FreedBy::closingSpareDescriptors,
                                           FreedBy::endingTheOpenConnection),
                         [](const auto& info) {
                             return info.param == FreedBy::closingSpareDescriptors
                                        ? "ClosingSpareDescriptors"
                                        : "EndingTheOpenConnection";
                         });

}  // namespace
}  // namespace velqor::standin
