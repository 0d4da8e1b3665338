/*
 * Carries DNS queries from UDP sockets, client streams and direct calls to the current upstream,
 * over a freshly dialled stream for each query. One thread polls the UDP sockets and hands each
 * query to a detached thread; each client stream has a detached thread too. All of them pass
 * through enter() and leave(), whose count bounds the load and tells stop() when the work is over.
 * The mutex guards the upstream and the set of open streams, and is not held while an upstream is
 * asked.
 */
#include "front/DnsForwarder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "front/DnsMessage.h"

namespace velqor::proxycore {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll() takes a negative timeout as no limit; once the deadline has passed,
// 0 makes it check once without waiting.
int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool ready(int fd, short events, Clock::time_point deadline) {
    // The time left is worked out again on each turn, so a signal that interrupts poll() does not
    // extend the deadline.
    while (true) {
        pollfd wait{fd, events, 0};
        const int n = poll(&wait, 1, remainingMs(deadline));
        // An error or hang-up also counts as ready; the send or recv that follows then reports it.
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool sendAll(int fd, const std::string& data, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        if (!ready(fd, POLLOUT, deadline)) {
            return false;
        }
        // MSG_DONTWAIT leaves all waiting to ready(), so the deadline holds even on a blocking
        // descriptor. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n =
            send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return true;
}

// Reads exactly `size` bytes; false on the end of the stream, an error or
// the deadline.
bool readExactly(int fd, std::size_t size, std::string& out, Clock::time_point deadline) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        if (!ready(fd, POLLIN, deadline)) {
            return false;
        }
        const ssize_t n = recv(fd, out.data() + got, size - got, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            return false;
        }
        got += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return true;
}

// Puts the length in front, high byte first: 300 bytes give 0x01 0x2c. The prefix has 16 bits, so
// a message must not exceed 65,535 bytes.
std::string framed(const std::string& message) {
    std::string out;
    out += static_cast<char>((message.size() >> 8) & 0xff);
    out += static_cast<char>(message.size() & 0xff);
    return out + message;
}

// One length-prefixed message; nothing on the end of the stream, a timeout or
// an empty message.
std::optional<std::string> readFramed(int fd, Clock::time_point deadline) {
    std::string prefix;
    if (!readExactly(fd, 2, prefix, deadline)) {
        return std::nullopt;
    }
    // The casts keep bytes from 0x80 up from turning negative where char is signed. 0x01 0x2c
    // gives 256 + 44 = 300.
    const std::size_t size =
        (static_cast<std::uint8_t>(prefix[0]) << 8) | static_cast<std::uint8_t>(prefix[1]);
    std::string message;
    if (size == 0 || !readExactly(fd, size, message, deadline)) {
        return std::nullopt;
    }
    return message;
}

}  // namespace

DnsForwarder::DnsForwarder(Dial dial) : DnsForwarder(std::move(dial), Limits{}) {}

DnsForwarder::DnsForwarder(Dial dial, Limits limits) : dial_(std::move(dial)), limits_(limits) {}

DnsForwarder::~DnsForwarder() {
    stop();
}

// Queries already being asked keep the copy they took; later ones see the new upstream.
void DnsForwarder::setUpstream(std::optional<DnsUpstream> upstream) {
    std::lock_guard lock(mutex_);
    upstream_ = std::move(upstream);
}

bool DnsForwarder::enter() {
    if (stopping_) {
        return false;
    }
    // Counts first and compares after, so two threads cannot both take the last place. With a
    // limit of 64, the caller that raises the count to 65 steps back out. Each true result must be
    // matched by one leave().
    if (++inFlight_ > limits_.maxInFlight) {
        leave();
        return false;
    }
    return true;
}

void DnsForwarder::leave() {
    if (--inFlight_ == 0) {
        // With the lock held, the notification cannot fall between stop()'s check of the count and
        // its sleep.
        std::lock_guard lock(mutex_);
        idle_.notify_all();
    }
}

std::string DnsForwarder::ask(const DnsUpstream& upstream, const std::string& query) {
    // One deadline spans dialling, sending and all replies read, so unrelated replies do not buy
    // more time. Any failure gives an empty string, which answerEntered() turns into a server
    // failure.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits_.answerLimitMs);
    const int fd = dial_(upstream.host, upstream.port);
    if (fd < 0) {
        return {};
    }
    std::string answer;
    if (sendAll(fd, framed(query), deadline)) {
        // Skip anything that does not answer this query (a server may send
        // other replies on the same stream); bounded by the deadline.
        while (auto reply = readFramed(fd, deadline)) {
            if (DnsMessage::id(*reply) == DnsMessage::id(query) && !DnsMessage::isQuery(*reply)) {
                answer = std::move(*reply);
                break;
            }
        }
    }
    close(fd);
    return answer;
}

std::string DnsForwarder::answer(const std::string& query) {
    if (!DnsMessage::isQuery(query)) {
        return {};
    }
    if (!enter()) {
        return DnsMessage::serverFailure(query);
    }
    std::string reply = answerEntered(query);
    leave();
    return reply;
}

std::string DnsForwarder::answerEntered(const std::string& query) {
    std::optional<DnsUpstream> upstream;
    {
        // Copied so that the lock is free during ask(), which may take seconds; otherwise
        // setUpstream() and other queries would wait for it.
        std::lock_guard lock(mutex_);
        upstream = upstream_;
    }
    std::string reply = upstream ? ask(*upstream, query) : std::string();
    return reply.empty() ? DnsMessage::serverFailure(query) : reply;
}

std::string DnsForwarder::listenUdp(const std::string& host, int port) {
    return listenUdp(std::vector<std::string>{host}, port);
}

namespace {

// A UDP socket bound to `host`:`port`, or -1 and `error` set.
int boundUdp(const std::string& host, int port, std::string& error) {
    // A colon occurs in IPv6 addresses and not in dotted IPv4 ones. Host names fail below, as
    // inet_pton() takes numeric addresses only.
    const bool v6 = host.find(':') != std::string::npos;
    sockaddr_storage address{};
    socklen_t length = 0;
    if (v6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(address);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<std::uint16_t>(port));
        if (inet_pton(AF_INET6, host.c_str(), &a.sin6_addr) != 1) {
            error = "DNS: not an address: " + host;
            return -1;
        }
        length = sizeof a;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(address);
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) {
            error = "DNS: not an address: " + host;
            return -1;
        }
        length = sizeof a;
    }
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("DNS: ") + std::strerror(errno);
        return -1;
    }
    if (v6) {
        // Without this, a socket on "::" could also claim the IPv4 port and clash with an IPv4
        // socket on the same number.
        const int on = 1;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        // The text is built before close(), which may change errno.
        error = "DNS: listen " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// The sockets stay in a local list until all are bound, so a failure leaves the members untouched.
// With port 0 each host gets a port of its own, and udpPort() reports the first. A listener
// already running must be stopped before another call, because assigning to a joinable thread ends
// the process.
std::string DnsForwarder::listenUdp(const std::vector<std::string>& hosts, int port) {
    std::vector<int> fds;
    for (const auto& host : hosts) {
        std::string error;
        const int fd = boundUdp(host, port, error);
        if (fd < 0) {
            for (const int bound : fds) {
                close(bound);
            }
            return error;
        }
        fds.push_back(fd);
    }
    udpFds_ = std::move(fds);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Cleared before the thread starts, or serveUdp() would end at its first check after an
    // earlier stop().
    stopping_ = false;
    udpThread_ = std::thread([this] { serveUdp(); });
    return {};
}

int DnsForwarder::udpPort() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (udpFds_.empty() ||
        getsockname(udpFds_.front(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return address.ss_family == AF_INET6
               ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port)
               : ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

void DnsForwarder::serveUdp() {
    std::string buffer(DnsMessage::maxSize, '\0');
    std::vector<pollfd> waits;
    for (const int fd : udpFds_) {
        waits.push_back({fd, POLLIN, 0});
    }
    // The wake descriptor goes last, and the loop below stops one short of it: with two sockets
    // there are three entries and only 0 and 1 are read.
    waits.push_back({wakeFd_, POLLIN, 0});
    while (!stopping_) {
        // There is no timeout: without stop()'s write to the wake descriptor, an idle thread would
        // not notice the flag.
        if (poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        if (stopping_) {
            return;
        }
        for (std::size_t i = 0; i + 1 < waits.size(); ++i) {
            if ((waits[i].revents & POLLIN) != 0) {
                receiveQuery(waits[i].fd, buffer);
            }
        }
    }
}

void DnsForwarder::receiveQuery(int fd, std::string& buffer) {
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n <= 0) {
        return;
    }
    // A copy, because the buffer is reused for the next datagram while this query is still being
    // answered.
    std::string query(buffer.data(), static_cast<std::size_t>(n));
    if (!DnsMessage::isQuery(query)) {
        return;
    }
    // Refused on the polling thread itself, so an overload starts no further threads.
    if (!enter()) {
        const std::string failure = DnsMessage::serverFailure(query);
        sendto(fd, failure.data(), failure.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
               fromLength);
        return;
    }
    // Each query on a thread of its own, counted in flight until it is
    // answered: a slow upstream holds up no other query.
    std::thread([this, fd, query = std::move(query), from, fromLength] {
        const std::string reply = answerEntered(query);
        if (!reply.empty()) {
            sendto(fd, reply.data(), reply.size(), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr*>(&from), fromLength);
        }
        // Comes after the reply is sent, since stop() waits for the count before it closes the
        // socket.
        leave();
    }).detach();
}

void DnsForwarder::serveStream(int fd) {
    if (!enter()) {
        close(fd);
        return;
    }
    {
        // Registered before the thread starts. A stop() that comes too early to find the
        // descriptor here has already set the flag, which the thread checks before its first read.
        std::lock_guard lock(mutex_);
        streams_.insert(fd);
    }
    std::thread([this, fd] {
        for (int served = 0; served < limits_.maxQueriesPerStream && !stopping_; ++served) {
            // Renewed for each query, and it covers the prefix and the message together, so a
            // client that trickles bytes is cut off as well.
            const auto idleDeadline = Clock::now() + std::chrono::milliseconds(limits_.idleLimitMs);
            const auto query = readFramed(fd, idleDeadline);
            if (!query || !DnsMessage::isQuery(*query)) {
                break;
            }
            const std::string reply = answerEntered(*query);
            const auto sendDeadline =
                Clock::now() + std::chrono::milliseconds(limits_.answerLimitMs);
            if (reply.empty() || !sendAll(fd, framed(reply), sendDeadline)) {
                break;
            }
        }
        {
            // Erasing and closing under one lock keeps stop() from shutting down a descriptor
            // number that has been closed and given to something else.
            std::lock_guard lock(mutex_);
            streams_.erase(fd);
            close(fd);
        }
        leave();
    }).detach();
}

void DnsForwarder::stop() {
    // Set before the wake-up, so the polling thread finds it when poll() returns.
    stopping_ = true;
    if (udpThread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
        udpThread_.join();
    }
    {
        // Every query under way ends within its limits; the streams end now.
        std::unique_lock lock(mutex_);
        for (const int fd : streams_) {
            // Shuts down without closing: the stream's thread wakes with an end of stream and
            // closes the descriptor itself.
            shutdown(fd, SHUT_RDWR);
        }
        // The wait releases the mutex, which the ending threads need to remove their streams and
        // to notify. With the default limits it lasts at most 10,000 + 5,000 ms.
        idle_.wait_for(lock, std::chrono::milliseconds(limits_.idleLimitMs + limits_.answerLimitMs),
                       [this] { return inFlight_ == 0; });
    }
    for (const int fd : udpFds_) {
        close(fd);
    }
    udpFds_.clear();
    // Reset to -1 so that a second stop(), such as the destructor's, closes nothing twice.
    if (wakeFd_ >= 0) {
        close(wakeFd_);
        wakeFd_ = -1;
    }
}

}  // namespace velqor::proxycore
