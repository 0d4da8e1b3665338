/*
 * Checks DnsForwarder from the query bytes to the reply bytes, with a loopback TCP server at the
 * far end. The forwarder gets its connections from a dial function, which here leads to that
 * server whatever address is asked for and records the address. Queries enter by a direct call, a
 * UDP socket or a stream; on TCP each message carries a two-byte length. The server either appends
 * a fixed A record or says nothing, so replies can be compared byte for byte with an expected
 * answer or server failure.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "front/DnsForwarder.h"
#include "front/DnsMessage.h"

using velqor::proxycore::DnsForwarder;
using velqor::proxycore::DnsMessage;
using velqor::proxycore::DnsUpstream;

namespace {

// Builds 27 bytes: a 12-byte header, 11 for the name page.test (1+4+1+4+1) and 4 for type A and
// class IN. The explicit length is needed because the text starts with a zero byte and would
// otherwise end there. The id goes in high byte first.
std::string dnsQuery(std::uint16_t id) {
    std::string query(
        "\x00\x00\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00"
        "\x04"
        "page\x04"
        "test\x00\x00\x01\x00\x01",
        12 + 11 + 4);
    query[0] = static_cast<char>(id >> 8);
    query[1] = static_cast<char>(id & 0xff);
    return query;
}

// The answer the fake upstream gives: the query with QR set and one A record
// for 192.0.2.80.
std::string dnsAnswer(const std::string& query) {
    std::string answer = query;
    // The flags byte goes from 0x01 to 0x81: the response bit is added and recursion desired
    // stays. Byte 7 is the low half of the answer count.
    answer[2] = static_cast<char>(answer[2] | 0x80);
    answer[7] = 1;
    // The record's name is c0 0c, a pointer to offset 12 where the question's name starts. Type A,
    // class IN, a 60-second lifetime and length 4 follow, then the address; the 27-byte query
    // becomes a 43-byte answer.
    answer += std::string("\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\xc0\x00\x02\x50", 16);
    return answer;
}

bool readAll(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        // A stream may deliver a message in pieces, so each recv asks only for what is left. An
        // end of stream or an error part way makes the whole read fail.
        const ssize_t n = recv(fd, data + got, size - got, 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string framedMessage(const std::string& message) {
    // The length goes first, high byte first: a 27-byte query is preceded by 00 1b. Two bytes hold
    // at most 65535, so a message has to be no longer than that.
    return std::string{static_cast<char>(message.size() >> 8),
                       static_cast<char>(message.size() & 0xff)} +
           message;
}

std::optional<std::string> readFramedMessage(int fd) {
    char prefix[2];
    if (!readAll(fd, prefix, 2)) {
        return std::nullopt;
    }
    // The casts to unsigned matter where char is signed: a length byte of 0x80 or more would
    // otherwise turn negative and spoil the sum.
    std::string message(
        (static_cast<std::uint8_t>(prefix[0]) << 8) | static_cast<std::uint8_t>(prefix[1]), '\0');
    if (!readAll(fd, message.data(), message.size())) {
        return std::nullopt;
    }
    return message;
}

// A DNS-over-TCP server on loopback standing for the remote DNS server at the
// far end of the outbound: it answers, or stays silent until it is closed.
class FakeUpstream {
  public:
    enum class Mode { answer, silent };

    explicit FakeUpstream(Mode mode) : mode_(mode) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at 0, so the kernel picks a free one. getsockname reads it back before
        // the constructor returns, and dial relies on it.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 16);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the listener down wakes a blocked accept; the join then makes it fine to walk
    // clients_ without a lock. It does not wake a read from an accepted client, so in answer mode
    // that stream has to end first. The tests declare the forwarder after this server, so the
    // forwarder is destroyed before it. The listener is closed last, once no thread uses its
    // number.
    ~FakeUpstream() {
        stopping_ = true;
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        for (const int client : clients_) {
            close(client);
        }
        close(fd_);
    }

    // Connects to the fake server whatever the host and port, and notes them.
    DnsForwarder::Dial dial() {
        // The function captures this server, which must outlive it. Addresses are noted before
        // connecting, so failed attempts count too, and under the mutex because the forwarder may
        // dial from another thread. The caller receives an open socket, or -1.
        return [this](const std::string& host, int port) {
            {
                std::lock_guard lock(mutex_);
                dialled_.push_back(host + ":" + std::to_string(port));
            }
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port_);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                close(fd);
                return -1;
            }
            return fd;
        };
    }
    std::vector<std::string> dialled() {
        std::lock_guard lock(mutex_);
        return dialled_;
    }

  private:
    void serve() {
        while (!stopping_) {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            clients_.push_back(client);
            // The client stays open and unread in clients_, so the asker sees neither a reply nor
            // an end of stream and has to give up by its own time limit.
            if (mode_ == Mode::silent) {
                continue;
            }
            // Answers query after query until the client's stream ends; meanwhile no other
            // connection is accepted.
            while (const auto query = readFramedMessage(client)) {
                const std::string reply = framedMessage(dnsAnswer(*query));
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
    }

    Mode mode_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::vector<int> clients_;
    std::mutex mutex_;
    std::vector<std::string> dialled_;
};

const DnsUpstream kRemote{"192.0.2.53", 53};

}  // namespace

// The recorded address shows that the upstream's host and port reach the dial function unchanged.
// "not a query" is 11 bytes, one short of a DNS header, and gets an empty reply, not a server
// failure.
TEST(DnsForwarder, AsksTheRemoteServerThroughTheDialledStream) {
    FakeUpstream upstream(FakeUpstream::Mode::answer);
    DnsForwarder forwarder(upstream.dial());
    forwarder.setUpstream(kRemote);
    const std::string query = dnsQuery(0x4242);
    EXPECT_EQ(forwarder.answer(query), dnsAnswer(query));
    EXPECT_EQ(upstream.dialled(), std::vector<std::string>{"192.0.2.53:53"});
    EXPECT_EQ(forwarder.answer("not a query"), "");
}

TEST(DnsForwarder, FailsAQueryAtOnceWhenNothingCanAnswerIt) {
    const std::string query = dnsQuery(7);
    // No upstream set (an address the core cannot ask).
    EXPECT_EQ(DnsForwarder([](const std::string&, int) { return -1; }).answer(query),
              DnsMessage::serverFailure(query));
    // The outbound cannot reach it.
    DnsForwarder unreachable([](const std::string&, int) { return -1; });
    unreachable.setUpstream(kRemote);
    EXPECT_EQ(unreachable.answer(query), DnsMessage::serverFailure(query));
}

TEST(DnsForwarder, ASilentServerCostsNoMoreThanTheAnswerLimit) {
    FakeUpstream upstream(FakeUpstream::Mode::silent);
    DnsForwarder::Limits limits;
    // 300 ms keeps the test short, yet leaves the first query in flight long enough for the loop
    // below to see it. One place means the second query finds the forwarder full.
    limits.answerLimitMs = 300;
    limits.maxInFlight = 1;
    DnsForwarder forwarder(upstream.dial(), limits);
    forwarder.setUpstream(kRemote);
    const std::string first = dnsQuery(1);
    const std::string second = dnsQuery(2);
    std::string secondReply;
    std::atomic<bool> firstUnderWay{false};
    std::thread waiting([&] {
        firstUnderWay = true;
        EXPECT_EQ(forwarder.answer(first), DnsMessage::serverFailure(first));
    });
    // While the first query holds the only place, the next fails at once.
    while (!firstUnderWay || forwarder.inFlight() == 0) {
        std::this_thread::yield();
    }
    EXPECT_EQ(forwarder.answer(second), DnsMessage::serverFailure(second));
    waiting.join();
    // The place is given back after a timeout as well; otherwise one silent server would block
    // later queries for good.
    EXPECT_EQ(forwarder.inFlight(), 0u);
}

TEST(DnsForwarder, AnswersOverUdpAndOverTcpStreams) {
    FakeUpstream upstream(FakeUpstream::Mode::answer);
    DnsForwarder forwarder(upstream.dial());
    forwarder.setUpstream(kRemote);
    ASSERT_EQ(forwarder.listenUdp("127.0.0.1", 0), "");
    ASSERT_GT(forwarder.udpPort(), 0);

    const int client = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(forwarder.udpPort()));
    const std::string query = dnsQuery(0x0101);
    ASSERT_EQ(sendto(client, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&address),
                     sizeof address),
              static_cast<ssize_t>(query.size()));
    // Bounds the wait for the datagram to five seconds, so a lost reply fails the test where a
    // plain recv would hang.
    pollfd wait{client, POLLIN, 0};
    ASSERT_EQ(poll(&wait, 1, 5000), 1);
    std::string reply(512, '\0');
    const ssize_t n = recv(client, reply.data(), reply.size(), 0);
    ASSERT_GT(n, 0);
    reply.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(reply, dnsAnswer(query));
    close(client);

    // Two queries on one TCP stream, then its end.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // From here the forwarder owns ends[1]; the test closes only its own end.
    forwarder.serveStream(ends[1]);
    for (const std::uint16_t id : {0x0201, 0x0202}) {
        const std::string framed = framedMessage(dnsQuery(id));
        ASSERT_EQ(send(ends[0], framed.data(), framed.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(framed.size()));
        EXPECT_EQ(readFramedMessage(ends[0]), dnsAnswer(dnsQuery(id)));
    }
    // Closes only the sending half: the forwarder reads an end of stream, while this side can
    // still receive and so observe the close that follows.
    shutdown(ends[0], SHUT_WR);
    char byte;
    EXPECT_EQ(recv(ends[0], &byte, 1, 0), 0);  // the forwarder closed its end
    close(ends[0]);
    forwarder.stop();
    EXPECT_EQ(forwarder.inFlight(), 0u);
}
