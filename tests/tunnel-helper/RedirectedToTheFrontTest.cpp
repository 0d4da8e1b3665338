/*
 * SetUp routes far addresses onto loopback, starts the front and loads the redirect rules. Each
 * test then plays both ends on one thread: it opens a client, takes the stream that the front
 * opens to the engine or the LAN listener, and passes bytes between them. That order matters,
 * since the client's answer depends on what the test says at the far end.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <cstring>
#include <optional>
#include <string>

#include "NftTable.h"
#include "front/MixedPortFront.h"
#include "front/TrojanRequest.h"
#include "support/FakeTrojanEngine.h"
#include "support/FreePort.h"
#include "support/PrivateNetwork.h"

// The mixed port's front behind real redirect rules, in the test's own
// network namespace: connections and DNS queries that the rules send to the
// port are told from proxy clients on the same port and carried, connected
// directly or refused. Only the test's marked sockets are redirected, so the
// front's own connections go where they are meant to.

namespace velqor::proxycore {
namespace {

using velqor::helper::NftTable;
using velqor::testing::FakeTrojanEngine;
using Socket = velqor::testing::LoopbackSocket;
using End = Socket::End;

// The sockets and the nft rule take the mark from this one constant, so they cannot drift apart;
// in the rule it is written as decimal 118.
constexpr int kMark = 0x76;

// Returns the length that bind, connect and sendto need for the chosen family. A colon in `host`
// selects IPv6, as a dotted IPv4 address has none. The port is given in host order, and 0 lets
// bind pick a free one.
socklen_t socketAddress(const char* host, int port, sockaddr_storage& storage) {
    // Cleared first, because fields that are not set below, such as the IPv6 scope id, would
    // otherwise hold leftovers from the stack.
    storage = {};
    if (std::strchr(host, ':') != nullptr) {
        auto& a = reinterpret_cast<sockaddr_in6&>(storage);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET6, host, &a.sin6_addr);
        return sizeof a;
    }
    auto& a = reinterpret_cast<sockaddr_in&>(storage);
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, host, &a.sin_addr);
    return sizeof a;
}

// A socket of `type` whose traffic the test's rules redirect.
int markedSocket(const char* host, int type) {
    const int fd =
        socket(std::strchr(host, ':') != nullptr ? AF_INET6 : AF_INET, type | SOCK_CLOEXEC, 0);
    // The mark has to be in place before the first packet, since a nat chain decides once for the
    // whole flow. Setting it takes network administration rights, which is one reason the tests
    // need root.
    setsockopt(fd, SOL_SOCKET, SO_MARK, &kMark, sizeof kMark);
    // A reply that does not come makes recv fail after ten seconds instead of blocking the test.
    const timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

// A marked connection to `host`:`port`, or -1.
int redirectedConnection(const char* host, int port) {
    // The rules hand the connection to the front's port, so success here means that the front's
    // listener took it and says nothing about whether `host` can be reached.
    const int fd = markedSocket(host, SOCK_STREAM);
    sockaddr_storage address;
    const socklen_t length = socketAddress(host, port, address);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Also true when the peer has closed or an error is pending, as poll reports those as well; only
// the read that follows tells them apart.
bool readable(int fd, int limitMs) {
    pollfd wait{fd, POLLIN, 0};
    return poll(&wait, 1, limitMs) == 1;
}

ProxyAddress destination(const char* host, std::uint16_t port) {
    return *ProxyAddress::fromHost(host, port);
}

bool same(const ProxyAddress& a, const ProxyAddress& b) {
    return a.type == b.type && a.host == b.host && a.port == b.port;
}

std::string dnsQuery(std::uint16_t id) {
    // The length is spelled out as 12 bytes of header, 11 for the name page.test and 4 for type
    // and class, 27 in all, because a string built without it would end at the first zero byte.
    std::string query(
        "\x00\x00\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
        "\x04"
        "page\x04"
        "test\x00\x00\x01\x00\x01",
        12 + 11 + 4);
    // The ID goes in high byte first: 0x0102 becomes 01 02.
    query[0] = static_cast<char>(id >> 8);
    query[1] = static_cast<char>(id & 0xff);
    return query;
}

// The query with QR set and one A record for 203.0.113.80.
std::string dnsAnswer(const std::string& query) {
    std::string answer = query;
    answer[2] = static_cast<char>(answer[2] | 0x80);
    // The low byte of the answer count; the high byte is already zero from the query.
    answer[7] = 1;
    answer += std::string("\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\xcb\x00\x71\x50", 16);
    return answer;
}

// DNS over TCP puts a two-byte length before each message, high byte first, so the 27-byte query
// is preceded by 00 1b. The braces build a string of two characters rather than a repeat count and
// a character.
std::string framed(const std::string& message) {
    return std::string{static_cast<char>(message.size() >> 8),
                       static_cast<char>(message.size() & 0xff)} +
           message;
}

// Gives nothing when the prefix or the message comes up short, so a partial message is not
// mistaken for a whole one.
std::optional<std::string> readFramed(int fd) {
    const auto prefix = Socket::hear(fd, 2);
    if (prefix.size() != 2) {
        return std::nullopt;
    }
    // Without the casts a byte of 0x80 or more would be negative where char is signed and spoil
    // the size.
    const std::size_t size =
        (static_cast<unsigned char>(prefix[0]) << 8) | static_cast<unsigned char>(prefix[1]);
    auto message = Socket::hear(fd, size);
    return message.size() == size ? std::optional(message) : std::nullopt;
}

// False as well when the program cannot be started or takes longer than ten seconds.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

class RedirectedToTheFront : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!velqor::testing::rulesStayInThisTest()) {
            GTEST_SKIP() << "loads firewall rules: runs as root in a network namespace of its "
                            "own (through ctest)";
        }
        // Documentation ranges routed onto this namespace's loopback, from
        // an address of their own (answers to a loopback source would not
        // come back from a far address): what the rules do not redirect
        // goes nowhere.
        run("ip", {"addr", "add", "192.0.2.1/32", "dev", "lo"});
        // With nodad the address skips duplicate detection and can serve at once as the source of
        // the route below.
        run("ip", {"-6", "addr", "add", "2001:db8:ffff::1/128", "dev", "lo", "nodad"});
        // Adding an address that an earlier test left behind fails, so those two results are not
        // asserted. Replacing a route works whether or not it exists, so here a failure is a real
        // one.
        ASSERT_TRUE(
            run("ip", {"route", "replace", "198.51.100.0/24", "dev", "lo", "src", "192.0.2.1"}));
        ASSERT_TRUE(run("ip", {"-6", "route", "replace", "2001:db8::/48", "dev", "lo", "src",
                               "2001:db8:ffff::1"}));
        MixedPortFront::Settings settings;
        // The front reaches the engine through this port and presents key_, which engineStream
        // checks on each stream it takes.
        settings.enginePort = engine_.port();
        settings.keys = {key_};
        port_ = velqor::testing::freePort();
        ASSERT_EQ(front_.listen("127.0.0.1", port_, std::move(settings)), "");
        front_.setTarget(0);
        front_.setDnsUpstream(DnsUpstream{"198.51.100.53", 53});
        const QString to = QStringLiteral("redirect to :%1").arg(port_);
        // The order of the rules counts: unmarked traffic leaves the chain first, then DNS over
        // UDP and TCP goes to the port, then all other TCP. Marked UDP to ports other than 53
        // matches nothing and is not redirected.
        ASSERT_EQ(nft_.run(QStringLiteral("table inet front_test {\n"
                                          "\tchain out {\n"
                                          "\t\ttype nat hook output priority -100;\n"
                                          "\t\tmeta mark != %1 return\n"
                                          "\t\tmeta l4proto { tcp, udp } th dport 53 %2\n"
                                          "\t\tmeta l4proto tcp %2\n"
                                          "\t}\n"
                                          "}\n")
                               .arg(kMark)
                               .arg(to)),
                  QString());
        tableLoaded_ = true;
    }

    void TearDown() override {
        front_.stop();
        // TearDown also runs after a SetUp that was skipped or failed, when there may be no table
        // to delete.
        if (tableLoaded_) {
            nft_.run(QStringLiteral("delete table inet front_test\n"));
        }
    }

    // The engine's next stream and its head; the stream stays -1 when none
    // came or it asked for something else.
    int engineStream(const ProxyAddress& wanted) {
        const int stream = engine_.accept();
        if (stream < 0) {
            return -1;
        }
        const auto head = FakeTrojanEngine::readHeader(stream);
        // The head must carry the front's key and name the wanted address by type, host and port,
        // so a stream to another destination fails the test just as a missing one does.
        return head && head->key == key_ && same(head->destination, wanted) ? stream : -1;
    }

    // Answers one DNS query on the engine's next stream, which must ask the
    // upstream.
    bool answerThroughTheEngine() {
        // This is the upstream given in SetUp, not the resolver that the client wrote to: the
        // front asks its own upstream whichever resolver was meant.
        const int stream = engineStream(destination("198.51.100.53", 53));
        if (stream < 0) {
            return false;
        }
        // The query is framed here even when the client sent it over UDP, since it reaches the
        // engine on a stream.
        const auto query = readFramed(stream);
        return query && Socket::say(stream, framed(dnsAnswer(*query)));
    }

    const std::string key_ = TrojanRequest::keyOf("pw");
    FakeTrojanEngine engine_;
    MixedPortFront front_;
    int port_ = 0;
    NftTable nft_;
    bool tableLoaded_ = false;
};

TEST_F(RedirectedToTheFront, IsToldFromProxyClientsAndCarriedAsTheOptionsSay) {
    // A server on a LAN address (loopback here) for connections that go
    // around the outbound.
    const int lan = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage lanAddress;
    socklen_t lanLength = socketAddress("127.0.0.2", 0, lanAddress);
    ASSERT_EQ(bind(lan, reinterpret_cast<sockaddr*>(&lanAddress), lanLength), 0);
    ASSERT_EQ(listen(lan, 8), 0);
    // Binding to port 0 let the kernel choose; this reads the choice back into the same storage.
    getsockname(lan, reinterpret_cast<sockaddr*>(&lanAddress), &lanLength);
    const int lanPort = ntohs(reinterpret_cast<sockaddr_in&>(lanAddress).sin_port);
    // And a LAN port nobody listens on.
    const int closed = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage closedAddress;
    socklen_t closedLength = socketAddress("127.0.0.2", 0, closedAddress);
    // Bound but not listening: the port stays taken for the length of the test, so nobody else can
    // open it, and connections to it are refused.
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&closedAddress), closedLength), 0);
    getsockname(closed, reinterpret_cast<sockaddr*>(&closedAddress), &closedLength);
    const int closedPort = ntohs(reinterpret_cast<sockaddr_in&>(closedAddress).sin_port);

    // The far end that a case should reach: the engine, the LAN listener, or neither, with the
    // client's connection reset.
    enum class Goes { engine, lan, reset };
    struct Case {
        const char* name;
        const char* host;  // a redirected connection's; none: a proxy client
        // For a proxy client this picks the protocol instead: 0 is SOCKS5, any other value HTTP
        // CONNECT.
        int port;
        nlohmann::ordered_json options;
        Goes goes;
    } cases[] = {
        {"plain SOCKS5 on the port", nullptr, 0, {}, Goes::engine},
        {"plain HTTP CONNECT on the port", nullptr, 1, {}, Goes::engine},
        {"redirected IPv4", "198.51.100.7", 22, {}, Goes::engine},
        {"LAN with bypass-lan", "127.0.0.2", lanPort, {{"bypass-lan", true}}, Goes::lan},
        {"LAN without bypass-lan", "127.0.0.2", lanPort, {{"bypass-lan", false}}, Goes::engine},
        {"LAN refusing", "127.0.0.2", closedPort, {{"bypass-lan", true}}, Goes::reset},
        {"IPv6 ipv4_only", "2001:db8::7", 22, {{"ipv6-mode", "ipv4_only"}}, Goes::reset},
        {"IPv6 prefer_ipv4", "2001:db8::7", 22, {{"ipv6-mode", "prefer_ipv4"}}, Goes::engine},
        {"IPv6 prefer_ipv6", "2001:db8::7", 22, {{"ipv6-mode", "prefer_ipv6"}}, Goes::engine},
        {"IPv6 ipv6_only", "2001:db8::7", 22, {{"ipv6-mode", "ipv6_only"}}, Goes::engine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Changed while the front keeps listening, so each case also shows that a new policy
        // applies to the next connection.
        front_.setRedirect(RedirectPolicy::fromDocument(c.options));
        int client = -1;
        ProxyAddress wanted = destination("192.0.2.9", 22);
        if (c.host == nullptr) {
            client = Socket::connectTo(port_);
            ASSERT_GE(client, 0);
            if (c.port == 0) {
                ASSERT_TRUE(Socket::say(client, FakeTrojanEngine::socksConnect(wanted)));
                // Two bytes choose the SOCKS method and ten accept the connect. All twelve are
                // read here so that the later read begins with the server's line.
                ASSERT_EQ(Socket::hear(client, 12), FakeTrojanEngine::socksAccepted());
            } else {
                ASSERT_TRUE(Socket::say(client, "CONNECT 192.0.2.9:22 HTTP/1.1\r\n\r\n"));
                ASSERT_EQ(Socket::hearUntil(client, "\r\n\r\n"),
                          "HTTP/1.1 200 Connection established\r\n\r\n");
            }
        } else {
            client = redirectedConnection(c.host, c.port);
            ASSERT_GE(client, 0);
            // The client speaks no proxy protocol, so the front has to recover the address dialled
            // before the redirect; that address is what the engine should be asked for.
            wanted = destination(c.host, static_cast<std::uint16_t>(c.port));
        }
        // Taken after the proxy handshake and before any payload, so the differences below hold
        // nothing but the two lines exchanged.
        const auto counted = front_.counts(0);
        int server = -1;
        switch (c.goes) {
            case Goes::engine:
                server = engineStream(wanted);
                break;
            case Goes::lan:
                // A plain accept would block for good if the front went elsewhere; the wait turns
                // that into -1 after five seconds.
                server = readable(lan, 5000) ? accept4(lan, nullptr, nullptr, SOCK_CLOEXEC) : -1;
                break;
            case Goes::reset:
                // The client's connect has already succeeded against the front, so a refusal can
                // only show as a reset of the open connection. The engine must not have been asked
                // either.
                EXPECT_EQ(Socket::endOf(client), End::reset);
                EXPECT_FALSE(engine_.waiting());
                close(client);
                // Goes on to the next case, as there is no far end to exchange lines with.
                continue;
        }
        ASSERT_GE(server, 0);
        // The server speaks first (as SSH does), then the client answers.
        ASSERT_TRUE(Socket::say(server, "SSH-2.0-far\r\n"));
        EXPECT_EQ(Socket::hear(client, 13), "SSH-2.0-far\r\n");
        ASSERT_TRUE(Socket::say(client, "SSH-2.0-near\r\n"));
        EXPECT_EQ(Socket::hear(server, 14), "SSH-2.0-near\r\n");
        close(client);
        // Counted on the outbound when it carried them, else not at all.
        const bool carried = c.goes == Goes::engine;
        // Upload runs from client to server: "SSH-2.0-near" and CRLF make 14 bytes, and
        // "SSH-2.0-far" and CRLF make 13 the other way. A connection that went to the LAN directly
        // adds 0 to both.
        EXPECT_EQ(front_.counts(0).upload - counted.upload, carried ? 14 : 0);
        EXPECT_EQ(front_.counts(0).download - counted.download, carried ? 13 : 0);
        if (c.goes == Goes::lan) {
            EXPECT_FALSE(engine_.waiting());
            close(server);
        }
    }
    close(lan);
    close(closed);
}

TEST_F(RedirectedToTheFront, AnswersDnsOverUdpAndTcpThroughTheOutbound) {
    // UDP, for an IPv4 and an IPv6 resolver.
    for (const char* resolver : {"198.51.100.1", "2001:db8::1"}) {
        SCOPED_TRACE(resolver);
        const int fd = markedSocket(resolver, SOCK_DGRAM);
        sockaddr_storage address;
        const socklen_t length = socketAddress(resolver, 53, address);
        const std::string query = dnsQuery(0x5151);
        ASSERT_EQ(sendto(fd, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&address),
                         length),
                  static_cast<ssize_t>(query.size()));
        // The engine's side is played before the reply is read; waiting for the reply first would
        // time out, since this same thread has to supply the answer.
        ASSERT_TRUE(answerThroughTheEngine());
        char reply[512];
        ASSERT_TRUE(readable(fd, 5000));
        const ssize_t got = recv(fd, reply, sizeof reply, 0);
        // A failed recv returns -1, which would turn into a huge length; clamped to 0 it gives an
        // empty string that fails the comparison.
        EXPECT_EQ(std::string(reply, static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
                  dnsAnswer(query));
        close(fd);
    }
    // TCP, two queries on one stream.
    const int stream = redirectedConnection("198.51.100.1", 53);
    ASSERT_GE(stream, 0);
    // The differing IDs tie each answer to its own query. The client's stream has to stay open
    // after the first answer, while the front opens a new engine stream for each query.
    for (const std::uint16_t id : {0x0102, 0x0304}) {
        const std::string query = dnsQuery(id);
        ASSERT_TRUE(Socket::say(stream, framed(query)));
        ASSERT_TRUE(answerThroughTheEngine());
        EXPECT_EQ(readFramed(stream), dnsAnswer(query));
    }
    close(stream);
}

}  // namespace
}  // namespace velqor::proxycore
