/*
 * Runs a one-thread epoll loop that takes clients from a listening socket, pairs them with
 * loopback connections and copies bytes both ways. serve passes events to accept or handle; handle
 * moves a connection from peeking through connecting to relaying, and relay does the copying. The
 * connections and the shared read buffer belong to that thread while it runs, so stop touches them
 * only after joining it. Other threads reach the loop through the mutex-guarded target, the
 * atomics and the wake descriptor.
 */
#include "MixedPortFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velqor::standin {

namespace {

// One buffer of this size serves every connection, which works because a single thread reads. It
// also bounds what one direction can leave pending.
constexpr std::size_t kRelayBufferSize = 64 * 1024;
constexpr int kPausedAcceptRetryMs = 200;

// Turns off Nagle's algorithm, so that small relayed pieces go out at once instead of waiting for
// earlier ones to be acknowledged.
void noDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

// What epoll hands back for a relayed socket: the pointer tells both the connection and which end
// of it woke. An fd of -1 means not opened yet or already closed.
struct MixedPortFront::Side {
    Connection* connection = nullptr;
    bool client = false;
    int fd = -1;
};

// A client's connection and its relay to an inbound. Data that the receiving
// side could not take yet waits in `pending` of that side (made on demand,
// dropped once written).
struct MixedPortFront::Connection {
    // The state only moves forward; a connect that succeeds at once skips connecting.
    enum class State { peeking, connecting, relaying };

    struct Way {
        std::unique_ptr<char[]> pending;
        std::size_t offset = 0;
        std::size_t length = 0;
        bool sourceEnded = false;  // the sending side has no more to say
        bool shut = false;         // and the receiving side was told so
    };

    Side client;
    Side upstream;
    State state = State::peeking;
    std::size_t counter = 0;
    Way up;    // client to upstream
    Way down;  // upstream to client
    bool closed = false;
};

// Defined here rather than in the header because the connections' unique_ptrs need Connection to
// be a complete type.
MixedPortFront::MixedPortFront() = default;

MixedPortFront::~MixedPortFront() {
    stop();
}

// Stops an earlier run first, which also forgets its target; on a front that is not running, a
// target set beforehand is kept. The members are filled in before the thread starts, so the thread
// sees them without a lock.
std::string MixedPortFront::listen(const std::string& host, int port, std::size_t counters) {
    stop();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        return "listen " + host + ":" + std::to_string(port) + ": not an IPv4 address";
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::string("listen: ") + std::strerror(errno);
    }
    const int on = 1;
    // Lets the port be bound again while connections of an earlier run still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 512) != 0) {
        const std::string error = std::strerror(errno);
        ::close(fd);
        return "listen " + host + ":" + std::to_string(port) + ": " + error;
    }
    listenFd_ = fd;
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    // The data pointer tells the sources apart: null is the wake descriptor, the address of
    // listenFd_ is the listener, and other values are a Side. Both descriptors here are
    // level-triggered, unlike the relayed sockets.
    event.data.ptr = nullptr;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &event);
    event.data.ptr = &listenFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event);
    acceptPaused_ = false;

    counters_ = counters;
    uploads_ = std::make_unique<std::atomic<std::int64_t>[]>(counters);
    downloads_ = std::make_unique<std::atomic<std::int64_t>[]>(counters);
    for (std::size_t i = 0; i < counters; ++i) {
        uploads_[i] = 0;
        downloads_[i] = 0;
    }
    buffer_ = std::make_unique<char[]>(kRelayBufferSize);
    running_ = true;
    thread_ = std::thread([this] { serve(); });
    return {};
}

// Does nothing when no thread runs. The traffic counters stay, so counts still gives the last
// run's totals until the next listen.
void MixedPortFront::stop() {
    if (!thread_.joinable()) {
        return;
    }
    // Cleared before the wake-up is written, so that the woken thread finds it false and leaves
    // its loop; an epoll_wait without a timeout would otherwise not return.
    running_ = false;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
    thread_.join();
    for (auto& connection : connections_) {
        close(connection.get());
    }
    connections_.clear();
    ::close(listenFd_);
    ::close(epollFd_);
    ::close(wakeFd_);
    listenFd_ = epollFd_ = wakeFd_ = -1;
    buffer_.reset();
    std::lock_guard lock(targetMutex_);
    target_ = Target{};
}

void MixedPortFront::setTarget(const Target& target) {
    std::lock_guard lock(targetMutex_);
    target_ = target;
}

// Gives zeros for an index out of range or before the first listen. The two values are loaded
// separately, so they need not be from the same instant.
MixedPortFront::Counts MixedPortFront::counts(std::size_t counter) const {
    if (counter >= counters_ || !uploads_) {
        return {};
    }
    return {uploads_[counter].load(), downloads_[counter].load()};
}

std::size_t MixedPortFront::openConnections() const {
    return open_.load();
}

bool MixedPortFront::acceptPaused() const {
    return acceptPaused_.load();
}

void MixedPortFront::serve() {
    epoll_event events[64];
    while (running_) {
        // Waits without a limit in normal running. While accepting is paused the listener is not
        // in the epoll set, so the 200 ms timeout is what brings the next attempt.
        const int count =
            epoll_wait(epollFd_, events, 64, acceptPaused_ ? kPausedAcceptRetryMs : -1);
        if (!running_) {
            break;
        }
        if (count == 0 && acceptPaused_) {
            accept();  // try again after a rest
        }
        for (int i = 0; i < count; ++i) {
            void* owner = events[i].data.ptr;
            if (owner == nullptr) {
                std::uint64_t ignored = 0;
                // Empties the eventfd's counter; being level-triggered, it would otherwise report
                // readable again in each round.
                [[maybe_unused]] const auto read = ::read(wakeFd_, &ignored, sizeof ignored);
            } else if (owner == &listenFd_) {
                accept();
            } else {
                handle(static_cast<Side*>(owner), events[i].events);
            }
        }
        // Connections closed in this round are freed only now: later events
        // of the same round may still point at them.
        const auto before = connections_.size();
        connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                          [](const auto& c) { return c->closed; }),
                           connections_.end());
        // Freed connections gave descriptors back, so a paused listener is tried at once instead
        // of after the timeout.
        if (connections_.size() < before && acceptPaused_) {
            accept();
        }
    }
}

// Takes clients until the backlog is empty or resources run out. It is also the retry while
// paused: the listener rejoins the epoll set only once this loop ends without another shortage.
void MixedPortFront::accept() {
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // A signal, or a client that left before being accepted, says nothing about the rest
            // of the backlog, so go on to the next.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors or memory: rest instead of spinning on a
                // listener that stays readable.
                if (!acceptPaused_) {
                    epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
                    acceptPaused_ = true;
                }
                return;
            }
            break;  // EAGAIN: all taken
        }
        noDelay(fd);
        auto connection = std::make_unique<Connection>();
        // Sides point back at their Connection, and epoll at the Sides. Each Connection is
        // allocated on its own, so these addresses hold when the vector grows or is compacted.
        connection->client = Side{connection.get(), true, fd};
        connection->upstream = Side{connection.get(), false, -1};
        epoll_event event{};
        // Registered once for both directions and never changed. Being edge-triggered, a socket
        // that stays writable does not wake the loop over and over.
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        event.data.ptr = &connection->client;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
        connections_.push_back(std::move(connection));
        ++open_;
    }
    if (acceptPaused_) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = &listenFd_;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event);
        acceptPaused_ = false;
    }
}

// Advances one connection by one event. An event may come for a connection closed earlier in the
// same round, hence the check before its state is used.
void MixedPortFront::handle(Side* side, std::uint32_t events) {
    Connection* connection = side->connection;
    if (connection->closed) {
        return;
    }
    switch (connection->state) {
        case Connection::State::peeking: {
            if (!side->client) {
                return;
            }
            unsigned char first = 0;
            // Peeking leaves the byte in the socket, so the inbound later receives the request
            // whole. The first event is often only "writable", before the client has sent
            // anything; then the result is EAGAIN and the connection keeps waiting.
            const ssize_t n = recv(side->fd, &first, 1, MSG_PEEK);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                close(connection);
                return;
            }
            if (n < 0) {
                return;
            }
            // Copied under the lock, then fixed for this connection: a later setTarget affects
            // only clients whose first byte has not been looked at yet.
            Target target;
            {
                std::lock_guard lock(targetMutex_);
                target = target_;
            }
            // For example, 0x05 leads to socksPort, while the 'G' (0x47) of a GET leads to
            // httpPort.
            const int port = first == 0x05 ? target.socksPort : target.httpPort;
            if (port <= 0) {
                close(connection);
                return;
            }
            connection->counter = target.counter;
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                close(connection);
                return;
            }
            noDelay(fd);
            connection->upstream.fd = fd;
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            epoll_event event{};
            event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
            event.data.ptr = &connection->upstream;
            epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                connection->state = Connection::State::relaying;
                relay(connection, true);
                relay(connection, false);
            } else if (errno == EINPROGRESS) {
                connection->state = Connection::State::connecting;
            } else {
                close(connection);
            }
            return;
        }
        case Connection::State::connecting: {
            if (side->client) {
                return;  // the client waits until the inbound answers
            }
            // A non-blocking connect reports its end as writable, or as an error or hang-up; other
            // events say nothing about it.
            if ((events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) == 0) {
                return;
            }
            int error = 0;
            socklen_t length = sizeof error;
            // Writable alone does not mean connected: SO_ERROR holds the outcome, 0 for success.
            getsockopt(side->fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                close(connection);
                return;
            }
            // Both directions run now, whichever side woke us. The client's readable edge was
            // already spent while connecting, so its waiting request would otherwise see no
            // further event.
            connection->state = Connection::State::relaying;
            relay(connection, true);
            if (!connection->closed) {
                relay(connection, false);
            }
            return;
        }
        case Connection::State::relaying:
            relay(connection, true);
            if (!connection->closed) {
                relay(connection, false);
            }
            return;
    }
}

// Moves what the sending side has to the receiving side until one of them
// has to wait; edge-triggered, so each side is read and written until it
// would block.
void MixedPortFront::relay(Connection* connection, bool fromClient) {
    Connection::Way& way = fromClient ? connection->up : connection->down;
    Side& source = fromClient ? connection->client : connection->upstream;
    Side& sink = fromClient ? connection->upstream : connection->client;
    auto& counter = fromClient ? uploads_[connection->counter] : downloads_[connection->counter];

    // Returns how much was written: less than length when the sink is full, -1 when it failed.
    // MSG_NOSIGNAL turns a write to a gone peer into an error instead of a SIGPIPE that could end
    // the process.
    const auto send = [&](const char* data, std::size_t length) -> ssize_t {
        std::size_t done = 0;
        while (done < length) {
            const ssize_t n = ::send(sink.fd, data + done, length - done, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    break;
                }
                return -1;
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(done);
    };

    // Older bytes go first to keep the order, and nothing new is read until they are gone, so a
    // slow receiver holds back its sender. With 25536 pending and 10000 taken, offset becomes
    // 10000 and length 15536.
    if (way.length > 0) {
        const ssize_t sent = send(way.pending.get() + way.offset, way.length);
        if (sent < 0) {
            close(connection);
            return;
        }
        way.offset += static_cast<std::size_t>(sent);
        way.length -= static_cast<std::size_t>(sent);
        if (way.length > 0) {
            return;  // the sink's next writable edge brings us back
        }
        way.pending.reset();
        way.offset = 0;
    }
    // Reached after a flush too: data that arrived while the sink was full has already used up its
    // edge and must be read now.
    while (!way.sourceEnded) {
        const ssize_t n = ::recv(source.fd, buffer_.get(), kRelayBufferSize, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            close(connection);
            return;
        }
        if (n == 0) {
            way.sourceEnded = true;
            break;
        }
        // Counted on receipt, so bytes still pending are included.
        counter.fetch_add(n, std::memory_order_relaxed);
        const ssize_t sent = send(buffer_.get(), static_cast<std::size_t>(n));
        if (sent < 0) {
            close(connection);
            return;
        }
        // If 65536 bytes were read and 40000 sent, the last 25536 are copied out, because the
        // shared buffer is about to serve other connections.
        if (sent < n) {
            way.length = static_cast<std::size_t>(n - sent);
            way.offset = 0;
            way.pending = std::make_unique<char[]>(way.length);
            std::memcpy(way.pending.get(), buffer_.get() + sent, way.length);
            return;
        }
    }
    // Passes a half-close on only after everything before it was written. The other direction
    // keeps running, so a client that finished its request can still get the answer.
    if (way.sourceEnded && way.length == 0 && !way.shut) {
        shutdown(sink.fd, SHUT_WR);
        way.shut = true;
    }
    if (connection->up.shut && connection->down.shut) {
        close(connection);
    }
}

// May be called repeatedly; only the first call counts down open_. The object itself stays until
// serve's sweep or stop frees it, so callers may still read closed afterwards.
void MixedPortFront::close(Connection* connection) {
    if (connection->closed) {
        return;
    }
    connection->closed = true;
    for (Side* side : {&connection->client, &connection->upstream}) {
        if (side->fd >= 0) {
            ::close(side->fd);  // also leaves the epoll set
            side->fd = -1;
        }
    }
    connection->up.pending.reset();
    connection->down.pending.reset();
    --open_;
}

}  // namespace velqor::standin
