/*
 * Runs LatencyProbe::measure against a small SOCKS5 server on a thread of its own and checks both
 * the result and the time taken. The server completes the handshake and passes the socket to a
 * per-case function that plays the web server, or stays silent from the start. One server lives
 * for one case and takes one connection; its destructor waits for the thread, so a case's function
 * has to end by itself.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/LatencyProbe.h"
#include "support/RefusingPort.h"

// The latency probe against a SOCKS5 peer on loopback that the test scripts:
// what comes back, and that every way of failing ends within the limit.

namespace velqor::proxycore {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One connection at a time on a free loopback port: answers the SOCKS5
// greeting (no authentication, or a user name and password when offered)
// and its CONNECT, then hands the connection to `serve`. `greet` false: it
// accepts and says nothing at all.
class ScriptedSocksPeer {
  public:
    // The socket is bound and listening before the constructor returns, so a probe may connect at
    // once even if the thread has not yet run. The thread starts last because it uses the members
    // set here.
    ScriptedSocksPeer(bool greet, std::function<void(int)> serve)
        : greet_(greet), serve_(std::move(serve)) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The address was bound with port 0, which lets the system choose a free one; this reads
        // back its choice.
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        ::listen(listen_, 4);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The order matters: done_ is set first, so that run sees it when the shutdown wakes its poll.
    // The socket is closed after the join, so the thread never works on a closed or reused
    // descriptor.
    ~ScriptedSocksPeer() {
        done_ = true;
        shutdown(listen_, SHUT_RDWR);
        thread_.join();
        close(listen_);
    }
    int port() const { return port_; }

  private:
    // Reads until the text holds count bytes in total, not count more, which is why callers pass
    // growing totals. It asks for no more than is missing, so bytes of the next stage stay in the
    // socket for whoever reads next.
    static bool readSome(int fd, std::string& into, std::size_t count) {
        char buffer[512];
        while (into.size() < count) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 5000) != 1) {
                return false;
            }
            const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - into.size()), 0);
            if (n <= 0) {
                return false;
            }
            into.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    static void sendText(int fd, const std::string& text) {
        // Without MSG_NOSIGNAL, writing to a probe that has already hung up would raise SIGPIPE
        // and end the whole test program.
        send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
    void run() {
        pollfd ready{listen_, POLLIN, 0};
        if (poll(&ready, 1, 10000) != 1 || done_) {
            return;
        }
        const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        if (greet_ && handshake(fd)) {
            serve_(fd);
        } else if (!greet_) {
            // Holds the connection, silent, until the test ends.
            while (!done_) {
                poll(nullptr, 0, 10);
            }
        }
        close(fd);
    }
    bool handshake(int fd) {
        std::string in;
        // The second byte gives the number of methods that follow, so a greeting of 05 01 00 is
        // complete at 2 + 1 = 3 bytes.
        if (!readSome(fd, in, 2) || in[0] != 0x05 || !readSome(fd, in, 2 + in[1])) {
            return false;
        }
        // The search starts at the methods. In 05 02 00 01 the count itself is 2 and would
        // otherwise pass for an offer of a password.
        const bool password = in.find('\x02', 2) != std::string::npos;
        sendText(fd, std::string("\x05", 1) + (password ? '\x02' : '\x00'));
        if (password) {
            std::string auth;
            // The second read includes the byte after the user name, which is the password's
            // length and then the last byte held. For user "ab" and password "xyz" the totals are
            // 2, 5 and 8.
            if (!readSome(fd, auth, 2) || !readSome(fd, auth, 2 + auth[1] + 1) ||
                !readSome(fd, auth, auth.size() + static_cast<unsigned char>(auth.back()))) {
                return false;
            }
            sendText(fd, std::string("\x01\x00", 2));
        }
        std::string request;
        // Byte 4 is taken as the length of a host name, so the probe has to send the name and not
        // an address. For example.test that is 5 + 12 + 2 = 19 bytes, the last two being the port.
        if (!readSome(fd, request, 5) ||
            !readSome(fd, request, 5 + static_cast<unsigned char>(request[4]) + 2)) {
            return false;
        }
        // Success, with an IPv4 address and a port as the format requires. The length is given
        // because the text contains zero bytes.
        sendText(fd, std::string("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10));
        return true;
    }

    bool greet_;
    std::function<void(int)> serve_;
    int listen_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while the server's thread reads it.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(LatencyProbeTest, AnswersWithinTheLimitOrNotAtAll) {
    constexpr auto kLimit = 400ms;
    struct Case {
        const char* name;
        const char* url;
        bool greet;
        std::function<void(int)> serve;
        bool measured;
    };
    // Makes a function that reads up to the blank line ending the request and then sends the text.
    // The text is captured by value because the function is used after this call has returned.
    const auto answer = [](const std::string& text) {
        return [text](int fd) {
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    return;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
            send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        };
    };
    const auto slowly = [](int fd) {
        // The status line, then a byte of header every 100 ms, never the end.
        send(fd, "HTTP/1.1 200 OK\r\n", 17, MSG_NOSIGNAL);
        // Up to 3 s in all, well past the time allowed below, so a probe that began its limit anew
        // with each byte would be caught.
        for (int i = 0; i < 30; ++i) {
            poll(nullptr, 0, 100);
            if (send(fd, "X", 1, MSG_NOSIGNAL) < 0) {
                return;
            }
        }
    };
    // The silent peer has no function to call; greet is false there, so run never uses it.
    const std::vector<Case> cases = {
        {"success", "http://example.test/generate_204", true,
         answer("HTTP/1.1 204 No Content\r\n\r\n"), true},
        {"https: the server's first record", "https://example.test/", true,
         [](int fd) {
             // An alert in answer to the greeting: the server answered.
             char hello[5];
             // Five bytes make a TLS record header and 0x16 marks a handshake, so the alert is
             // sent back just when the probe really began TLS.
             if (recv(fd, hello, sizeof hello, MSG_WAITALL) == sizeof hello && hello[0] == 0x16) {
                 send(fd, "\x15\x03\x03\x00\x02\x02\x28", 7, MSG_NOSIGNAL);
             }
         },
         true},
        {"not HTTP", "http://example.test/", true, answer("SSH-2.0-x\r\n\r\n"), false},
        {"time-out: a silent peer", "http://example.test/", false, nullptr, false},
        {"slow header", "http://example.test/", true, slowly, false},
        {"closed after CONNECT", "http://example.test/", true, [](int) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSocksPeer peer(c.greet, c.serve);
        const auto begin = Clock::now();
        const auto delay = LatencyProbe::measure(peer.port(), c.url, kLimit);
        // Taken before the peer is destroyed, so the wait for its thread does not count against
        // the probe.
        const auto took = Clock::now() - begin;
        EXPECT_EQ(delay.has_value(), c.measured);
        if (delay) {
            // An answer over loopback may take less than a millisecond, and must still be reported
            // as at least 1.
            EXPECT_GE(*delay, 1);
            EXPECT_LE(*delay, 400);
        }
        // Never past its limit, whatever the peer does (a little slack for
        // a loaded machine's scheduler).
        EXPECT_LT(took, kLimit + 1s);
    }

    velqor::testing::RefusingPort refusing;
    const auto begin = Clock::now();
    EXPECT_FALSE(LatencyProbe::measure(refusing.port(), "http://example.test/", kLimit));
    // A refused connection is known at once, so this must end before the limit and gets no slack.
    EXPECT_LT(Clock::now() - begin, kLimit);
    EXPECT_FALSE(LatencyProbe::measure(refusing.port(), "ftp://example.test/", kLimit));
}

}  // namespace
}  // namespace velqor::proxycore
