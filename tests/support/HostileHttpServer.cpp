/*
 * Runs a small blocking HTTP server on one background thread, which accepts a connection, reads
 * the request head, pushes the body and closes before taking the next. The constructors fill in
 * the settings before `listen()` starts the thread, so those need no locking; what changes
 * afterwards and is read from both sides is atomic. Every wait is a short poll followed by a look
 * at `stop_`, which lets the destructor end the thread even while a client has stalled.
 */
#include "support/HostileHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>

namespace velqor::testing {

namespace {

// Bounds how long a wait can go without noticing `stop_`.
constexpr int hostilePollMs = 20;
constexpr std::size_t hostilePiece = 64 * 1024;

// Waits until `fd` is ready for `events`; false when it was not within one
// poll interval.
bool hostileReady(int fd, short events) {
    pollfd entry{fd, events, 0};
    // An error or hang-up also counts as ready, so the caller's next recv or send reports it. A
    // failed poll, such as an interrupted one, counts as not ready and is retried by the callers'
    // loops.
    return ::poll(&entry, 1, hostilePollMs) > 0;
}

}  // namespace

HostileHttpServer::HostileHttpServer(Body body, qint64 mark, qint64 announcedLength, qint64 cap)
    : body_(body), mark_(mark), announcedLength_(announcedLength), cap_(cap) {
    listen();
}

HostileHttpServer::HostileHttpServer(QByteArray head, QByteArray piece, qint64 cap, qint64 mark)
    : raw_(true), head_(std::move(head)), piece_(std::move(piece)), mark_(mark), cap_(cap) {
    listen();
}

void HostileHttpServer::listen() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0) {
        // On failure `port_` stays 0 and no thread is started, which the destructor allows for.
        return;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // The bind asked for port 0, so the port the system picked has to be read back. It is stored
    // before the thread starts.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

HostileHttpServer::~HostileHttpServer() {
    // The order matters: the thread polls `listener_` until it sees `stop_`, so the descriptor may
    // be closed only after the join.
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (listener_ >= 0) {
        ::close(listener_);
    }
}

QUrl HostileHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

std::optional<std::chrono::steady_clock::time_point> HostileHttpServer::markPassedAt() const {
    const qint64 nanos = markPassedNanos_.load();
    if (nanos < 0) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanos));
}

void HostileHttpServer::run() {
    while (!stop_) {
        if (!hostileReady(listener_, POLLIN)) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            // Connections are served one at a time; another client waits in the listen backlog
            // until this one is finished.
            serve(connection);
            ::close(connection);
        }
    }
}

bool HostileHttpServer::sendAll(int connection, const char* data, std::size_t size) {
    while (size > 0) {
        if (stop_) {
            return false;
        }
        if (!hostileReady(connection, POLLOUT)) {
            continue;
        }
        // MSG_DONTWAIT keeps a large send from blocking once the socket buffer fills, which would
        // hide `stop_`. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that
        // could end the test process. A partial write is normal: if 20000 of 65536 bytes are
        // taken, the loop goes on with the remaining 45536.
        const ssize_t written = ::send(connection, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void HostileHttpServer::serve(int connection) {
    QByteArray head;
    // The head may arrive in several reads, so the search covers everything gathered so far. A
    // client that leaves before the blank line is not counted as a request.
    while (!head.contains("\r\n\r\n")) {
        if (stop_) {
            return;
        }
        if (!hostileReady(connection, POLLIN)) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        head.append(buffer, got);
    }
    ++requests_;
    if (raw_) {
        serveRaw(connection);
        return;
    }
    QByteArray answer = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n");
    answer += body_ == Body::endlessChunked
                  ? QByteArrayLiteral("Transfer-Encoding: chunked\r\n")
                  : QByteArrayLiteral("Content-Length: ") + QByteArray::number(announcedLength_) +
                        QByteArrayLiteral("\r\n");
    answer += QByteArrayLiteral("\r\n");
    if (!sendAll(connection, answer.constData(), static_cast<std::size_t>(answer.size()))) {
        return;
    }
    const QByteArray payload(static_cast<qsizetype>(hostilePiece), 'v');
    // A cap below the announced length ends the body short: the connection closes before the
    // promised bytes have come.
    const qint64 end = body_ == Body::endlessChunked ? cap_ : std::min(cap_, announcedLength_);
    for (qint64 done = 0; done < end;) {
        const qint64 size = std::min<qint64>(hostilePiece, end - done);
        // Chunk sizes are written in hexadecimal. With a cap of 100000, the chunks are 65536 and
        // 34464 bytes, headed "10000" and "86a0".
        const QByteArray chunkHead = QByteArray::number(size, 16) + "\r\n";
        if (body_ == Body::endlessChunked && !sendAll(connection, chunkHead.constData(),
                                                      static_cast<std::size_t>(chunkHead.size()))) {
            return;
        }
        if (!sendAll(connection, payload.constData(), static_cast<std::size_t>(size))) {
            return;
        }
        if (body_ == Body::endlessChunked && !sendAll(connection, "\r\n", 2)) {
            return;
        }
        done += size;
        // Counted only once the whole piece has been handed over, and without headers or chunk
        // framing.
        countSent(size);
    }
    if (body_ == Body::endlessChunked) {
        // The zero-size chunk makes a capped body end as a complete one.
        sendAll(connection, "0\r\n\r\n", 5);
    }
}

void HostileHttpServer::serveRaw(int connection) {
    if (!sendAll(connection, head_.constData(), static_cast<std::size_t>(head_.size()))) {
        return;
    }
    // An empty piece has to skip the loop, as `done` would never advance. The last piece is cut to
    // fit: 1000-byte pieces under a cap of 2500 go out as 1000, 1000 and 500.
    for (qint64 done = 0; !piece_.isEmpty() && done < cap_;) {
        const qint64 size = std::min<qint64>(piece_.size(), cap_ - done);
        if (!sendAll(connection, piece_.constData(), static_cast<std::size_t>(size))) {
            return;
        }
        done += size;
        countSent(size);
    }
    // Held open like a server that keeps its connections: the client ends
    // it (an end from this side makes the network layer ask again).
    while (!stop_) {
        if (!hostileReady(connection, POLLIN)) {
            continue;
        }
        char buffer[4096];
        // Whatever the client sends now is discarded, so a further request on this connection is
        // neither answered nor counted.
        if (::recv(connection, buffer, sizeof buffer, 0) <= 0) {
            return;
        }
    }
}

void HostileHttpServer::countSent(qint64 size) {
    const qint64 total = sent_ += size;
    // The total runs across all connections, and only the first crossing is noted. Reaching the
    // mark exactly is not passing it: with a mark of 65536, the first full piece leaves it unset
    // and the second sets it. Checking and then storing needs no lock because only the server
    // thread writes here.
    if (total > mark_ && markPassedNanos_.load() < 0) {
        markPassedNanos_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    }
}

}  // namespace velqor::testing
