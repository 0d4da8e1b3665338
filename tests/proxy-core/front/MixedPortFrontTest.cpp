/*
 * Drives a MixedPortFront over real loopback sockets from both sides at once. The test plays the
 * client on one descriptor, accepts the front's outgoing stream from FakeTrojanEngine on another,
 * and compares the bytes seen at each end. The usual path is client(), a SOCKS5 or HTTP request,
 * engine_.accept(), readHeader() to take the head the front put before the payload, then traffic
 * and an ending. The fixture sets a target right after listening, since without one requests are
 * refused. The front works on its own while the test runs, so its counters are awaited through
 * within() where they may lag behind the sockets.
 */
#include "front/MixedPortFront.h"

#include <arpa/inet.h>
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
#include <vector>

#include "front/TrojanRequest.h"
#include "support/FakeTrojanEngine.h"
#include "support/FreePort.h"
#include "support/RefusingPort.h"

// The mixed port's front against a fake engine the test serves itself:
// what each request is answered, what reaches the engine, and how streams
// end.

namespace velqor::proxycore {
namespace {

using namespace std::chrono_literals;
using velqor::testing::FakeTrojanEngine;
using End = velqor::testing::LoopbackSocket::End;
using Socket = velqor::testing::LoopbackSocket;

// Builds the string byte by byte, so zero bytes stay inside it where a plain C string literal
// would be cut short. Taking ints allows values above 127: bytes({5, 0xFF}) is two bytes long.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) {
        out += static_cast<char>(value);
    }
    return out;
}

// Fills the fields directly and checks nothing, which lets a case hold a host with control
// characters. For ipv6 the host is the 16 raw address bytes, not text.
ProxyAddress address(ProxyAddress::Type type, std::string host, std::uint16_t port) {
    ProxyAddress made;
    made.type = type;
    made.host = std::move(host);
    made.port = port;
    return made;
}

// The result of fromHost is dereferenced unchecked, so pass only literals that it accepts.
ProxyAddress ipv4(const char* text, std::uint16_t port) {
    return *ProxyAddress::fromHost(text, port);
}

std::string wire(const ProxyAddress& destination) {
    std::string out;
    destination.appendTo(out);
    return out;
}

// Hosts are compared byte for byte, so a front that changed the case of a name would fail:
// Example.test has to arrive with its capital.
bool same(const ProxyAddress& a, const ProxyAddress& b) {
    return a.type == b.type && a.host == b.host && a.port == b.port;
}

// The SOCKS5 greeting: version 5, one method offered, and that method 0, no authentication.
const std::string kNoAuth = bytes({5, 1, 0});
// The answer to the greeting: version 5, method 0 chosen.
const std::string kChosen = bytes({5, 0});
// Version, reply code 0, a reserved byte, address type 1, then four address and two port bytes of
// zero. These ten follow the two of kChosen, hence the 12 bytes heard after a handshake. A refusal
// differs in its second byte: 1 for a general failure, 7 for a command and 8 for an address type
// not supported.
const std::string kSucceeded = bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});

// One listening front and one engine for each test. A test that closes a client itself must also
// take it out of clients_, or TearDown closes the same number again, which may by then belong to
// another descriptor.
class MixedPortFrontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MixedPortFront::Settings settings;
        settings.enginePort = engine_.port();
        // A key's place in this list is the number of its outbound: target 0 puts key0_ in the
        // head sent to the engine, target 2 the key of pw2.
        settings.keys = {key0_, "", TrojanRequest::keyOf("pw2")};
        // Asked by the front while it runs, so the flag behind it is atomic and a test can flip it
        // between connections.
        settings.engineAlive = [this] { return engineAlive_.load(); };
        port_ = velqor::testing::freePort();
        ASSERT_EQ(front_.listen("127.0.0.1", port_, std::move(settings)), "");
        front_.setTarget(0);
    }

    void TearDown() override {
        // Stopped before the clients are closed and before the members go: engineAlive_ is
        // declared after front_ and so destroyed first, while the callback given in SetUp still
        // reads it.
        front_.stop();
        for (const int fd : clients_) {
            close(fd);
        }
    }

    // The descriptor is recorded at once, so it is closed even when a failed ASSERT leaves the
    // test early.
    int client() {
        const int fd = Socket::connectTo(port_);
        clients_.push_back(fd);
        return fd;
    }

    // A SOCKS5 CONNECT through the front; the engine's side of it, its
    // head read, or -1.
    int socksTunnel(int fd, const ProxyAddress& destination) {
        // Greeting and request go out in one write, without waiting for the method to be chosen,
        // so the front has to keep what follows the greeting.
        if (!Socket::say(fd, kNoAuth + bytes({5, 1, 0}) + wire(destination)) ||
            Socket::hear(fd, 12) != kChosen + kSucceeded) {
            return -1;
        }
        const int stream = engine_.accept();
        const auto head = FakeTrojanEngine::readHeader(stream);
        // The key must be key0_, so this helper works only while the target is 0. After
        // setTarget(2) it would return -1 for a tunnel that is otherwise sound.
        return head && head->key == key0_ && same(head->destination, destination) ? stream : -1;
    }

    // Waits for a condition the front reaches in its own time, looking again about every 5 ms and
    // giving up after 10 seconds. The poll without descriptors is only a sleep.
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

    const std::string key0_ = TrojanRequest::keyOf("pw0");
    // Declared before front_ and so destroyed after it: the front never outlives the engine it
    // dials.
    FakeTrojanEngine engine_;
    MixedPortFront front_;
    int port_ = 0;
    std::atomic<bool> engineAlive_{true};
    std::vector<int> clients_;
};

// Each case gets a client of its own. A refused one must see its reply and then an orderly end,
// with nothing dialed; an accepted one must reach the engine with the right head and then carry
// bytes both ways.
TEST_F(MixedPortFrontTest, SocksRequestsGetTheirReplies) {
    using Type = ProxyAddress::Type;
    // 2001:db8::1 written out as its 16 bytes.
    const auto v6 =
        address(Type::ipv6, bytes({0x20, 1, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 443);
    const auto name = address(Type::domain, "example.test", 80);
    struct Case {
        const char* name;
        std::string sent;
        std::string reply;
        std::optional<ProxyAddress> dialed;  // none: refused, the client's stream ends
    };
    // Sent strings hold the greeting and, where there is one, the request. The first case is 5, 1,
    // 0 and then 5, 1, 0, 1, 192, 0, 2, 7, 31, 144, answered by kChosen and kSucceeded. Where no
    // offered method suits, the answer is the two bytes 5, 0xFF and no request follows.
    const std::vector<Case> cases = {
        {"CONNECT to IPv4", kNoAuth + bytes({5, 1, 0}) + wire(ipv4("192.0.2.7", 8080)),
         kChosen + kSucceeded, ipv4("192.0.2.7", 8080)},
        {"CONNECT to IPv6", kNoAuth + bytes({5, 1, 0}) + wire(v6), kChosen + kSucceeded, v6},
        {"CONNECT to a name", kNoAuth + bytes({5, 1, 0}) + wire(name), kChosen + kSucceeded, name},
        {"no authentication among several methods",
         bytes({5, 3, 2, 1, 0}) + bytes({5, 1, 0}) + wire(name), kChosen + kSucceeded, name},
        {"only user and password offered", bytes({5, 1, 2}), bytes({5, 0xFF}), std::nullopt},
        {"no method offered", bytes({5, 0}), bytes({5, 0xFF}), std::nullopt},
        {"request of another version", kNoAuth + bytes({4, 1, 0}) + wire(name),
         kChosen + bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"BIND", kNoAuth + bytes({5, 2, 0}) + wire(name),
         kChosen + bytes({5, 7, 0, 1, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"unknown command", kNoAuth + bytes({5, 9, 0}) + wire(name),
         kChosen + bytes({5, 7, 0, 1, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"unknown address type", kNoAuth + bytes({5, 1, 0, 5, 1, 2, 3, 4, 0, 80}),
         kChosen + bytes({5, 8, 0, 1, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"empty name", kNoAuth + bytes({5, 1, 0, 3, 0, 0, 80}),
         kChosen + bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0}), std::nullopt},
        // The engine would log these names as they stand.
        {"name with a line break",
         kNoAuth + bytes({5, 1, 0}) +
             wire(address(Type::domain, "a.test\n2026/01/01 00:00:00 [Error] forged", 80)),
         kChosen + bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"name with an escape and a zero byte",
         kNoAuth + bytes({5, 1, 0}) +
             wire(address(Type::domain, std::string("a\x1b[31m") + '\0' + ".test", 80)),
         kChosen + bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = client();
        // Sent in two parts: the front waits for whole messages.
        ASSERT_TRUE(Socket::say(fd, c.sent.substr(0, 1)));
        // The first part was a single byte, not even a whole greeting; this one holds the rest of
        // the greeting together with the request.
        ASSERT_TRUE(Socket::say(fd, c.sent.substr(1)));
        EXPECT_EQ(Socket::hear(fd, c.reply.size()), c.reply);
        if (!c.dialed) {
            // The end has to be orderly: a reset could cost the client the reply that tells it why
            // it was refused.
            EXPECT_EQ(Socket::endOf(fd), End::eof);
            // Looked at only after the client's stream has ended, so a stream opened while the
            // request was being handled would show.
            EXPECT_FALSE(engine_.waiting()) << "a refused request reached the engine";
            continue;
        }
        const int stream = engine_.accept();
        const auto head = FakeTrojanEngine::readHeader(stream);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->key, key0_);
        // Command 1 is CONNECT; a UDP association carries 3 instead.
        EXPECT_EQ(head->command, 1);
        EXPECT_TRUE(same(head->destination, *c.dialed));
        // The engine's first bytes after the head must be exactly these, so a byte of the
        // handshake leaking into the tunnel would show here.
        ASSERT_TRUE(Socket::say(fd, "ping"));
        EXPECT_EQ(Socket::hear(stream, 4), "ping");
        ASSERT_TRUE(Socket::say(stream, "pong"));
        EXPECT_EQ(Socket::hear(fd, 4), "pong");
    }
}

// Covers the two ways an HTTP client uses a proxy: CONNECT, which the front answers itself before
// it tunnels, and requests with an absolute URL, which it rewrites and passes on.
TEST_F(MixedPortFrontTest, HttpRequestsGetTheirReplies) {
    using Type = ProxyAddress::Type;
    struct Case {
        const char* name;
        std::string sent;
        std::string reply;                   // the front's own, or the engine's answer
        std::optional<ProxyAddress> dialed;  // none: refused
        // Empty for CONNECT cases too, and the loop tells the two kinds of accepted request apart
        // by it.
        std::string forwarded;               // what the engine gets after the head
    };
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
    // The absolute GET shows the rewriting: the target shrinks to /a/b?c=d, Host is made from the
    // URL (Example.test:8080) and not from the client's field, and both Proxy- fields are gone. A
    // URL without a path becomes /, and one without a port is dialed on 80 with no port in Host.
    const std::vector<Case> cases = {
        {"CONNECT to a name", "CONNECT example.test:443 HTTP/1.1\r\nHost: example.test:443\r\n\r\n",
         established, address(Type::domain, "example.test", 443), ""},
        {"CONNECT to IPv6", "CONNECT [2001:db8::1]:443 HTTP/1.1\r\n\r\n", established,
         ProxyAddress::fromHost("2001:db8::1", 443), ""},
        {"absolute GET",
         "GET http://Example.test:8080/a/b?c=d HTTP/1.1\r\nHost: example.test:8080\r\n"
         "Proxy-Connection: keep-alive\r\nProxy-Authorization: Basic eA==\r\n"
         "Accept: */*\r\n\r\n",
         answer, address(Type::domain, "Example.test", 8080),
         "GET /a/b?c=d HTTP/1.1\r\nHost: Example.test:8080\r\nAccept: */*\r\n\r\n"},
        {"absolute GET to an address, no path", "GET http://192.0.2.9 HTTP/1.0\r\n\r\n", answer,
         ipv4("192.0.2.9", 80), "GET / HTTP/1.0\r\nHost: 192.0.2.9\r\n\r\n"},
        {"malformed request line", "GET /\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n", std::nullopt,
         ""},
        {"origin form", "GET / HTTP/1.1\r\nHost: example.test\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n", std::nullopt, ""},
        {"https in absolute form", "GET https://example.test/ HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n", std::nullopt, ""},
        {"CONNECT without a port", "CONNECT example.test HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n", std::nullopt, ""},
        {"CONNECT to a host with an escape", "CONNECT a\x1b[2J.test:443 HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n", std::nullopt, ""},
        {"absolute GET to a host with a delete byte",
         "GET http://a\x7f"
         "b.test/ HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n", std::nullopt, ""},
        {"folded field", "GET http://example.test/ HTTP/1.1\r\nA: b\r\n c\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n", std::nullopt, ""},
        {"length and chunks both",
         "POST http://example.test/ HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: "
         "chunked\r\n\r\n",
         "HTTP/1.1 400 Bad Request\r\n", std::nullopt, ""},
        {"unknown transfer coding",
         "POST http://example.test/ HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n",
         "HTTP/1.1 501 Not Implemented\r\n", std::nullopt, ""},
        {"another version", "GET http://example.test/ HTTP/2.0\r\n\r\n",
         "HTTP/1.1 505 HTTP Version Not Supported\r\n", std::nullopt, ""},
        {"oversized head",
         "GET http://example.test/ HTTP/1.1\r\nX-Big: " + std::string(70 * 1024, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large\r\n", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = client();
        ASSERT_TRUE(Socket::say(fd, c.sent));
        if (!c.dialed) {
            // Only the status line is compared; the other fields of the refusal are left free.
            EXPECT_EQ(Socket::hearUntil(fd, "\r\n\r\n").substr(0, c.reply.size()), c.reply);
            // This matters most for the oversized head with its 70 * 1024 = 71680 filler bytes: on
            // Linux, closing a socket with unread input sends a reset, which would fail here and
            // could lose the 431.
            EXPECT_EQ(Socket::endOf(fd), End::eof);
            EXPECT_FALSE(engine_.waiting()) << "a refused request reached the engine";
            continue;
        }
        const int stream = engine_.accept();
        const auto head = FakeTrojanEngine::readHeader(stream);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->command, 1);
        EXPECT_TRUE(same(head->destination, *c.dialed));
        // A CONNECT: the reply is the front's own, and the bytes after it pass through untouched.
        if (c.forwarded.empty()) {
            EXPECT_EQ(Socket::hear(fd, c.reply.size()), c.reply);
            ASSERT_TRUE(Socket::say(fd, "ping"));
            EXPECT_EQ(Socket::hear(stream, 4), "ping");
        } else {
            // A rewritten request: here the test gives the reply as the engine, and the client
            // must get it unchanged.
            EXPECT_EQ(Socket::hearUntil(stream, "\r\n\r\n"), c.forwarded);
            ASSERT_TRUE(Socket::say(stream, c.reply));
            EXPECT_EQ(Socket::hear(fd, c.reply.size()), c.reply);
        }
    }
}

// A client keeps its connection for request after request: each goes to
// its own host on a stream of its own, answers never mixed; a stream to
// the same host is used again while its answers allow.
TEST_F(MixedPortFrontTest, AbsoluteRequestsGoOnOneAfterAnotherNeverMixingHosts) {
    const int fd = client();
    ASSERT_TRUE(Socket::say(fd, "GET http://a.test/1 HTTP/1.1\r\nHost: a.test\r\n\r\n"));
    const int a = engine_.accept();
    ASSERT_TRUE(FakeTrojanEngine::readHeader(a));
    EXPECT_EQ(Socket::hearUntil(a, "\r\n\r\n"), "GET /1 HTTP/1.1\r\nHost: a.test\r\n\r\n");
    ASSERT_TRUE(Socket::say(a, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"));
    // The marker takes in the one-byte body, so nothing of this answer is left to be mistaken for
    // the next.
    EXPECT_EQ(Socket::hearUntil(fd, "\r\n\r\n1"), "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1");

    // Two requests at once, to two hosts: the second waits for the first's
    // answer and takes a stream of its own.
    ASSERT_TRUE(Socket::say(fd,
                            "GET http://b.test/2 HTTP/1.1\r\nHost: b.test\r\n\r\n"
                            "POST http://c.test/3 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"));
    const int b = engine_.accept();
    const auto toB = FakeTrojanEngine::readHeader(b);
    ASSERT_TRUE(toB);
    EXPECT_EQ(toB->destination.host, "b.test");
    // The front keeps one stream at a time for this client, so going to b.test ends the stream to
    // a.test, idle since its answer was complete.
    EXPECT_EQ(Socket::endOf(a), End::eof) << "the first host's stream ends: another host came";
    EXPECT_EQ(Socket::hearUntil(b, "\r\n\r\n"), "GET /2 HTTP/1.1\r\nHost: b.test\r\n\r\n");
    // c.test must not be dialed yet: answers have to reach the client in the order of its
    // requests.
    EXPECT_FALSE(engine_.waiting()) << "the second request went on before the first's answer";
    const std::string chunked =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=y\r\nb!\r\n0\r\nT: v\r\n\r\n";
    // One chunk of two bytes with an extension, the closing chunk of size 0, then a trailer field.
    // The front has to follow this framing to find the end of the answer, while passing it on byte
    // for byte. Ending too early or too late would upset the request still waiting.
    ASSERT_TRUE(Socket::say(b, chunked));
    EXPECT_EQ(Socket::hear(fd, chunked.size()), chunked);
    const int c = engine_.accept();
    const auto toC = FakeTrojanEngine::readHeader(c);
    ASSERT_TRUE(toC);
    EXPECT_EQ(toC->destination.host, "c.test");
    // The client sent no Host, so the front adds one; the five body bytes follow the head on the
    // same stream.
    const std::string post = "POST /3 HTTP/1.1\r\nHost: c.test\r\nContent-Length: 5\r\n\r\nhello";
    EXPECT_EQ(Socket::hear(c, post.size()), post);

    // The same host again: the same stream. Its answer ends at the close.
    ASSERT_TRUE(Socket::say(c, "HTTP/1.1 204 No Content\r\n\r\n"));
    // The 27 bytes are the whole answer: a 204 has no body, so it is complete at the blank line
    // and the stream can be used again.
    EXPECT_EQ(Socket::hear(fd, 27), "HTTP/1.1 204 No Content\r\n\r\n");
    ASSERT_TRUE(Socket::say(fd, "HEAD http://c.test/4 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Socket::hearUntil(c, "\r\n\r\n"), "HEAD /4 HTTP/1.1\r\nHost: c.test\r\n\r\n");
    // An answer to HEAD names a length but has no body. The front must remember the method:
    // waiting for 99 bytes, it would swallow the next answer as a body.
    const std::string headAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n";
    ASSERT_TRUE(Socket::say(c, headAnswer));
    EXPECT_EQ(Socket::hear(fd, headAnswer.size()), headAnswer);
    ASSERT_TRUE(Socket::say(fd, "GET http://c.test/5 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Socket::hearUntil(c, "\r\n\r\n"), "GET /5 HTTP/1.1\r\nHost: c.test\r\n\r\n");
    ASSERT_TRUE(Socket::say(c, "HTTP/1.0 200 OK\r\n\r\nuntil the end"));
    // With neither a length nor chunks, only this end of the stream marks the end of the answer.
    shutdown(c, SHUT_WR);
    // 19 bytes of head and 13 of body.
    EXPECT_EQ(Socket::hear(fd, 32), "HTTP/1.0 200 OK\r\n\r\nuntil the end");
    // The client can learn the end of such an answer only from its own connection ending, so this
    // one cannot be kept for another request.
    EXPECT_EQ(Socket::endOf(fd), End::eof);
    EXPECT_FALSE(engine_.waiting());
}

// Where the front knows the stream was cut, the client sees a reset and
// not an end it could take for the whole.
TEST_F(MixedPortFrontTest, CutStreamsEndInAReset) {
    struct Case {
        const char* name;
        bool http;  // else a SOCKS5 tunnel
        std::function<void(int stream)> cut;
        bool engineAlive;
        End end;
    };
    // The same orderly end from the engine's side is judged by what the front knows. A tunnel or
    // an answer without a length ends well if the engine is alive and in a reset if it is not; an
    // answer with a length is judged by its byte count as well.
    const std::vector<Case> cases = {
        {"tunnel ended by a live engine", false, [](int s) { shutdown(s, SHUT_WR); }, true,
         End::eof},
        {"tunnel ended by an engine that died", false, [](int s) { shutdown(s, SHUT_WR); }, false,
         End::reset},
        {"tunnel reset by the engine", false,
         [](int s) {
             // Lingering switched on with a time of zero makes the close below send a reset
             // instead of an orderly end.
             const linger immediate{1, 0};
             setsockopt(s, SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
             close(s);
         },
         true, End::reset},
        {"tunnel when every connection is aborted", false, [this](int) { front_.abortAll(); }, true,
         End::reset},
        {"answer ended short of its length", true,
         [](int s) {
             // Ten bytes are promised and three sent, so the answer is known to be cut even though
             // the engine is alive.
             Socket::say(s, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
             shutdown(s, SHUT_WR);
         },
         true, End::reset},
        {"answer until the close, engine died", true,
         [](int s) {
             Socket::say(s, "HTTP/1.0 200 OK\r\n\r\nabc");
             shutdown(s, SHUT_WR);
         },
         false, End::reset},
        {"answer until the close, engine lives", true,
         [](int s) {
             Socket::say(s, "HTTP/1.0 200 OK\r\n\r\nabc");
             shutdown(s, SHUT_WR);
         },
         true, End::eof},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the connection is made, so that the front finds the right answer whenever it
        // asks.
        engineAlive_ = c.engineAlive;
        const int fd = client();
        int stream = -1;
        if (c.http) {
            ASSERT_TRUE(Socket::say(fd, "GET http://a.test/ HTTP/1.0\r\n\r\n"));
            stream = engine_.accept();
            ASSERT_TRUE(FakeTrojanEngine::readHeader(stream));
            Socket::hearUntil(stream, "\r\n\r\n");
        } else {
            stream = socksTunnel(fd, ipv4("192.0.2.1", 80));
            ASSERT_GE(stream, 0);
            // Bytes have passed before the cut, so the ending belongs to a running tunnel and not
            // to a failed start.
            ASSERT_TRUE(Socket::say(stream, "some"));
            EXPECT_EQ(Socket::hear(fd, 4), "some");
        }
        c.cut(stream);
        EXPECT_EQ(Socket::endOf(fd), c.end);
        close(fd);
        // client() put this descriptor last, so this removes the one just closed.
        clients_.pop_back();
    }
    engineAlive_ = true;
    EXPECT_TRUE(within([&] { return front_.openConnections() == 0; }));
}

TEST_F(MixedPortFrontTest, ATunnelCarriesBigStreamsIntactThroughFullSides) {
    // Far more than the sockets between hold, written at once and read in
    // small bites behind small buffers: the front finds its sides full
    // again and again and has to resume each when room comes back, with no
    // other traffic to wake it (one way) or with the other way busy (both).
    const auto pattern = [](std::size_t seed, std::size_t size) {
        // The i / 251 term keeps the pattern from repeating every 256 bytes: with seed 1, byte 0
        // is 1 and byte 256 is 2. A lost or repeated block therefore shows, and the two seeds, 1
        // and 7, tell the directions apart.
        std::string out(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = static_cast<char>((i * 131 + seed + i / 251) % 256);
        }
        return out;
    };
    struct Case {
        const char* name;
        std::size_t up;
        std::size_t down;
    };
    // 8 << 20 is 8388608 bytes. A direction of size 0 is ended at once by its sender, and the
    // tunnel still has to carry the other one to its end.
    const std::vector<Case> cases = {
        {"up only", 8 << 20, 0}, {"down only", 0, 8 << 20}, {"both ways", 8 << 20, 8 << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = client();
        const int stream = socksTunnel(fd, ipv4("192.0.2.1", 80));
        ASSERT_GE(stream, 0);
        // Bounds each blocked send to 10 seconds, so a stalled tunnel fails the test instead of
        // leaving the joins below waiting for good.
        const timeval limit{10, 0};
        const int small = 16 * 1024;
        for (const int s : {fd, stream}) {
            setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        const std::string up = pattern(1, c.up);
        const std::string down = pattern(7, c.down);
        std::atomic<bool> upSent{false};
        std::atomic<bool> downSent{false};
        // Each direction is written from a thread of its own, as a blocking write in the reading
        // thread would stop the very reads that make room for it. Use no ASSERT between here and
        // the joins: it would return and destroy a running std::thread, which ends the process.
        std::thread uploader([&] {
            upSent = Socket::say(fd, up);
            shutdown(fd, SHUT_WR);
        });
        std::thread downloader([&] {
            downSent = Socket::say(stream, down);
            shutdown(stream, SHUT_WR);
        });
        std::string gotUp;
        std::string gotDown;
        bool upEnded = false;
        bool downEnded = false;
        char bite[4096];
        while (!upEnded || !downEnded) {
            // poll skips negative descriptors, so a direction that has ended is not reported again
            // while the other goes on.
            pollfd ready[2] = {{upEnded ? -1 : stream, POLLIN, 0},
                               {downEnded ? -1 : fd, POLLIN, 0}};
            // Ten seconds without a byte or an end count as a stall; the checks after the joins
            // then fail.
            if (poll(ready, 2, 10000) <= 0) {
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (ready[i].revents == 0) {
                    continue;
                }
                // An end and an error both finish the direction; bytes lost to a reset show up in
                // the comparison of contents.
                const ssize_t n = recv(ready[i].fd, bite, sizeof bite, 0);
                (i == 0 ? upEnded : downEnded) = n <= 0;
                if (n > 0) {
                    (i == 0 ? gotUp : gotDown).append(bite, static_cast<std::size_t>(n));
                }
            }
        }
        // The threads write to locals of this round, so both must be done before the flags are
        // read and the round ends.
        uploader.join();
        downloader.join();
        EXPECT_TRUE(upSent);
        EXPECT_TRUE(downSent);
        EXPECT_TRUE(upEnded && downEnded);
        // Compared as a bool, so a failure prints two sizes and not megabytes of pattern.
        EXPECT_TRUE(gotUp == up) << gotUp.size() << " of " << up.size() << " bytes up";
        EXPECT_TRUE(gotDown == down) << gotDown.size() << " of " << down.size() << " bytes down";
        // Neither descriptor is closed yet: the ends of both directions are enough for the front
        // to drop the connection.
        EXPECT_TRUE(within([&] { return front_.openConnections() == 0; }));
    }
}

TEST_F(MixedPortFrontTest, TunnelsCountEachWayForTheOutboundChosenAtTheirStart) {
    const int fd = client();
    const int stream = socksTunnel(fd, ipv4("192.0.2.1", 80));
    ASSERT_GE(stream, 0);
    // From now on new connections go through outbound 2.
    front_.setTarget(2);
    const std::string request = "GET /big HTTP/1.0\r\n\r\n";
    ASSERT_TRUE(Socket::say(fd, request));
    EXPECT_EQ(Socket::hear(stream, request.size()), request);
    const std::string body(1 << 20, 'x');
    ASSERT_TRUE(Socket::say(stream, body));
    EXPECT_EQ(Socket::hear(fd, body.size()).size(), body.size());
    shutdown(stream, SHUT_WR);
    EXPECT_EQ(Socket::endOf(fd), End::eof);
    shutdown(fd, SHUT_WR);
    // The counts are read once the connection is gone, when nothing more can be added to them.
    EXPECT_TRUE(within([&] { return front_.openConnections() == 0; }));
    // Only the payload counts: 21 bytes up and 1 << 20 = 1048576 down, without the SOCKS5
    // handshake or the head sent to the engine. They go to outbound 0, though the target was
    // already 2 when they passed.
    EXPECT_EQ(front_.counts(0).upload, static_cast<std::int64_t>(request.size()));
    EXPECT_EQ(front_.counts(0).download, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(front_.counts(2).upload + front_.counts(2).download, 0);

    const int next = client();
    // Done by hand, as socksTunnel accepts only a head with key0_.
    ASSERT_TRUE(Socket::say(next, kNoAuth + bytes({5, 1, 0}) + wire(ipv4("192.0.2.1", 80))));
    EXPECT_EQ(Socket::hear(next, 12), kChosen + kSucceeded);
    const auto head = FakeTrojanEngine::readHeader(engine_.accept());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->key, TrojanRequest::keyOf("pw2"));
}

TEST_F(MixedPortFrontTest, AConnectionBeforeATargetIsSetIsRefusedAndEnds) {
    // Takes back the target that SetUp has set.
    front_.setTarget(std::nullopt);
    const int socks = client();
    ASSERT_TRUE(Socket::say(socks, kNoAuth + bytes({5, 1, 0}) + wire(ipv4("192.0.2.1", 80))));
    // The greeting is still accepted; it is the request that gets reply code 1, a general failure.
    EXPECT_EQ(Socket::hear(socks, 12), kChosen + bytes({5, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Socket::endOf(socks), End::eof);
    const int http = client();
    ASSERT_TRUE(Socket::say(http, "CONNECT a.test:443 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Socket::hearUntil(http, "\r\n"), "HTTP/1.1 503 Service Unavailable\r\n");
    EXPECT_EQ(Socket::endOf(http), End::eof);
    // Nor does an outbound the engine cannot carry take them.
    front_.setTarget(1);
    const int uncarried = client();
    ASSERT_TRUE(Socket::say(uncarried, "CONNECT a.test:443 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(Socket::hearUntil(uncarried, "\r\n"), "HTTP/1.1 503 Service Unavailable\r\n");
    EXPECT_EQ(Socket::endOf(uncarried), End::eof);
    EXPECT_FALSE(engine_.waiting());
    for (const int fd : {socks, http, uncarried}) {
        close(fd);
    }
    // All three are closed already, and TearDown must not close them again.
    clients_.clear();
    EXPECT_TRUE(within([&] { return front_.openConnections() == 0; }));
}

TEST_F(MixedPortFrontTest, DatagramsGoFramedThroughTheEngineOnlyForTheAssociatingClient) {
    const int control = client();
    // Command 3 asks for a UDP association. The zero address and port leave open where the client
    // will send from.
    ASSERT_TRUE(Socket::say(control, kNoAuth + bytes({5, 3, 0, 1, 0, 0, 0, 0, 0, 0})));
    const auto reply = Socket::hear(control, 12);
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply.substr(0, 6), kChosen + bytes({5, 0, 0, 1}));
    EXPECT_EQ(reply.substr(6, 4), bytes({127, 0, 0, 1})) << "bound on loopback";
    // The port's high byte comes first: 195 and 80 give 195 * 256 + 80 = 50000. Without the casts
    // a byte above 127 could be negative and spoil the sum.
    const int relayPort =
        (static_cast<unsigned char>(reply[10]) << 8) | static_cast<unsigned char>(reply[11]);
    const int stream = engine_.accept();
    const auto head = FakeTrojanEngine::readHeader(stream);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->command, 3);

    const auto udpSocket = [](const char* from) {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        return fd;
    };
    sockaddr_in relay{};
    relay.sin_family = AF_INET;
    relay.sin_port = htons(static_cast<std::uint16_t>(relayPort));
    relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto sendTo = [&](int fd, const std::string& datagram) {
        return sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&relay),
                      sizeof relay) == static_cast<ssize_t>(datagram.size());
    };
    const int own = udpSocket("127.0.0.1");
    const int stranger = udpSocket("127.0.0.1");
    const int elsewhere = udpSocket("127.0.0.2");
    const auto dns = ipv4("192.0.2.53", 53);
    // The head of a SOCKS5 datagram: two reserved bytes, fragment number 0, then the destination.
    const std::string header = bytes({0, 0, 0}) + wire(dns);

    // Sent before the others on purpose: own and stranger differ only in their port, and the
    // association belongs to the one heard from first.
    ASSERT_TRUE(sendTo(own, header + "query"));
    std::string frame;
    TrojanRequest::appendDatagram(frame, dns, "query");
    EXPECT_EQ(Socket::hear(stream, frame.size()), frame);
    // Others on the machine, and fragments, are not carried.
    ASSERT_TRUE(sendTo(stranger, header + "stranger"));
    ASSERT_TRUE(sendTo(elsewhere, header + "elsewhere"));
    ASSERT_TRUE(sendTo(own, bytes({0, 0, 1}) + wire(dns) + "fragment"));
    ASSERT_TRUE(sendTo(own, header + "again"));
    frame.clear();
    TrojanRequest::appendDatagram(frame, dns, "again");
    // Hearing this frame directly after the one with query proves that the three datagrams between
    // them were dropped, without waiting for a timeout.
    EXPECT_EQ(Socket::hear(stream, frame.size()), frame);

    // Answers come back to the client only, from where they came from.
    std::string answers;
    TrojanRequest::appendDatagram(answers, dns, "answer");
    TrojanRequest::appendDatagram(answers, ipv4("192.0.2.54", 5353), "second");
    // The cut falls inside the head of the first frame, so the front must keep the piece until the
    // rest comes, and then find two frames in what it has.
    ASSERT_TRUE(Socket::say(stream, answers.substr(0, 5)));
    ASSERT_TRUE(Socket::say(stream, answers.substr(5)));
    // Gives an empty string after 10 seconds of silence, so a missing answer fails the comparison
    // instead of blocking the test.
    const auto receive = [](int fd) {
        char buffer[2048];
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 10000) != 1) {
            return std::string();
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    };
    EXPECT_EQ(receive(own), header + "answer");
    EXPECT_EQ(receive(own), bytes({0, 0, 0}) + wire(ipv4("192.0.2.54", 5353)) + "second");
    EXPECT_TRUE(within([&] {
        // Only datagram contents count: query and again make 5 + 5 = 10 up, answer and second 6 +
        // 6 = 12 down. The dropped ones add nothing.
        return front_.counts(0).upload == 10 && front_.counts(0).download == 12;
    })) << front_.counts(0).upload
        << " up, " << front_.counts(0).download << " down";

    // The association lives as long as the client's connection.
    close(control);
    clients_.clear();
    EXPECT_EQ(Socket::endOf(stream), End::eof);
    EXPECT_TRUE(within([&] { return front_.openConnections() == 0; }));
    // These sockets were not made by client(), so TearDown does not know them.
    for (const int fd : {own, stranger, elsewhere}) {
        close(fd);
    }
}

// Between an engine's death and its restart nothing answers on its port:
// a request fails in the open, never as an empty success.
TEST(MixedPortFrontWithoutEngineTest, RequestsFailLoudly) {
    velqor::testing::RefusingPort gone;
    MixedPortFront front;
    MixedPortFront::Settings settings;
    settings.enginePort = gone.port();
    settings.keys = {TrojanRequest::keyOf("pw")};
    const int port = velqor::testing::freePort();
    ASSERT_EQ(front.listen("127.0.0.1", port, std::move(settings)), "");
    front.setTarget(0);

    const int http = Socket::connectTo(port);
    ASSERT_TRUE(Socket::say(http, "GET http://a.test/ HTTP/1.1\r\n\r\n"));
    // An HTTP client is answered only once the dial has failed, so it can be told with a 502.
    EXPECT_EQ(Socket::hearUntil(http, "\r\n"), "HTTP/1.1 502 Bad Gateway\r\n");
    EXPECT_EQ(Socket::endOf(http), End::eof);
    // The SOCKS5 answer may come before the engine's refusal: then a reset.
    const int socks = Socket::connectTo(port);
    ASSERT_TRUE(Socket::say(socks, kNoAuth + bytes({5, 1, 0}) + wire(ipv4("192.0.2.1", 80))));
    const auto reply = Socket::hear(socks, 12);
    ASSERT_EQ(reply.size(), 12u);
    // Both orders are right. If success was already sent, only a reset can still tell the client
    // that the tunnel failed; any other reply has told it, and the stream ends in order.
    EXPECT_EQ(Socket::endOf(socks), reply == kChosen + kSucceeded ? End::reset : End::eof);
    close(http);
    close(socks);
}

}  // namespace
}  // namespace velqor::proxycore
