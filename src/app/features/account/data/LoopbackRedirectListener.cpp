/*
 * A small HTTP server on the loopback address that hands each well-formed request line to a
 * responder and sends back its answer. accept gives a socket a Connection record, read collects
 * the request head, answer calls the responder and writes the reply, and written notices when it
 * is all out and hangs up. Those steps look sockets up in connections_, so a socket missing from
 * that map is finished. Connections end in drop, whether by timeout, error, hang-up or close. The
 * responder must be set before a request is complete, or its connection is dropped.
 */
#include "features/account/data/LoopbackRedirectListener.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>
#include <stdexcept>

#include "core/async/Subscription.h"

namespace velqor {

// The state of one socket. It moves from collecting the head in `buffer`, through `headRead`, to
// `sent`; `toWrite` stays 0 until an answer has been prepared.
struct LoopbackRedirectListener::Connection {
    QByteArray buffer;
    bool headRead = false;
    bool sent = false;
    qint64 toWrite = 0;
    qint64 written = 0;
    std::function<void()> whenSent;
    Subscription idle;
    // The short limit while every slot is taken.
    Subscription whileFull;
};

namespace {

// Where the request line and headers end (the index of the blank line's
// first byte), or -1 while they have not ended.
qsizetype endOfHead(const QByteArray& buffer) {
    // Bare line feeds are accepted as well as CRLF, and the earlier end wins. "GET / HTTP/1.1"
    // followed by a blank CRLF line gives 14, the length of the head without its terminator.
    const auto crlf = buffer.indexOf("\r\n\r\n");
    const auto lf = buffer.indexOf("\n\n");
    if (crlf < 0) {
        return lf;
    }
    return lf < 0 ? crlf : std::min(crlf, lf);
}

QByteArray answerBytes(const LoopbackRedirectListener::Answer& answer) {
    QByteArray bytes = QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(answer.status) + ' ' +
                       answer.reason + QByteArrayLiteral("\r\n");
    if (!answer.contentType.isEmpty()) {
        bytes +=
            QByteArrayLiteral("Content-Type: ") + answer.contentType + QByteArrayLiteral("\r\n");
    }
    // Content-Length counts the body's bytes alone. "no-store" keeps the browser from caching the
    // page, and "close" announces that the connection serves one request.
    bytes += QByteArrayLiteral("Content-Length: ") + QByteArray::number(answer.body.size()) +
             QByteArrayLiteral("\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n");
    bytes += answer.body;
    return bytes;
}

}  // namespace

LoopbackRedirectListener::Answer LoopbackRedirectListener::Answer::html(
    QByteArray page, std::function<void()> whenSent) {
    return Answer{200, QByteArrayLiteral("OK"), QByteArrayLiteral("text/html; charset=utf-8"),
                  std::move(page), std::move(whenSent)};
}

LoopbackRedirectListener::LoopbackRedirectListener(TimerScheduler& scheduler)
    : LoopbackRedirectListener(scheduler, Limits{}) {}

LoopbackRedirectListener::LoopbackRedirectListener(TimerScheduler& scheduler, Limits limits)
    : scheduler_(scheduler), limits_(limits) {
    // Also bounds the sockets Qt holds ready but not yet accepted, apart from those in
    // connections_.
    server_.setMaxPendingConnections(limits_.maxConnections);
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackRedirectListener::accept);
}

LoopbackRedirectListener::~LoopbackRedirectListener() {
    close();
}

void LoopbackRedirectListener::bind() {
    // A second call keeps the port already bound, so a redirect address built from it stays valid.
    if (server_.isListening()) {
        return;
    }
    // Port 0 lets the system choose a free port, and LocalHost keeps the listener unreachable from
    // other machines.
    if (!server_.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error(QStringLiteral("Could not listen for the sign-in redirect: %1")
                                     .arg(server_.errorString())
                                     .toStdString());
    }
}

quint16 LoopbackRedirectListener::port() const {
    return server_.isListening() ? server_.serverPort() : 0;
}

void LoopbackRedirectListener::serve(Responder responder) {
    responder_ = std::move(responder);
}

void LoopbackRedirectListener::close() {
    responder_ = {};
    // The server closes before the drops, so that drop() sees it no longer listening and does not
    // queue another accept().
    server_.close();
    while (!connections_.empty()) {
        drop(connections_.begin()->first);
    }
}

void LoopbackRedirectListener::accept() {
    // Beyond the limit a connection stays queued (the server stops taking
    // more from the system meanwhile) until a slot is free.
    while (server_.hasPendingConnections() &&
           static_cast<int>(connections_.size()) < limits_.maxConnections) {
        QTcpSocket* socket = server_.nextPendingConnection();
        // Freed only by drop(), on a later turn of the loop: a socket may be
        // dropped from inside one of its own signals.
        socket->setParent(nullptr);
        auto& connection =
            *connections_.emplace(socket, std::make_unique<Connection>()).first->second;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, socket](qint64 bytes) { written(socket, bytes); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
        armIdle(socket, connection);
        // Bytes may have arrived before readyRead was connected, and that signal would not come
        // again for them. read() may drop the socket, so `connection` must not be used after it.
        if (socket->bytesAvailable() > 0) {
            read(socket);
        }
    }
    armWhileFull();
}

// Called after each round of accepting. While all slots are taken, connections still without a
// full head get a short limit, which arriving bytes do not extend as they do the idle one; once a
// slot is free again, the short limits are cancelled.
void LoopbackRedirectListener::armWhileFull() {
    const bool full = static_cast<int>(connections_.size()) >= limits_.maxConnections;
    bool armed = false;
    for (auto& [socket, connection] : connections_) {
        if (!full || connection->headRead) {
            connection->whileFull.cancel();
        } else if (!connection->whileFull.isActive()) {
            QTcpSocket* const held = socket;
            connection->whileFull = scheduler_.schedule(limits_.idleWhileFull, [this, held] {
                if (connections_.contains(held)) {
                    drop(held);
                }
            });
            armed = true;
        }
    }
    if (armed) {
        logger().warning(QStringLiteral("every connection slot is taken, limiting each to [%1ms]")
                             .arg(limits_.idleWhileFull.count()));
    }
}

void LoopbackRedirectListener::read(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) {
        return;
    }
    Connection& connection = *it->second;
    if (connection.headRead) {
        // A body or anything after the head is not read: discard it.
        socket->readAll();
        return;
    }
    // Reads at most one byte past the limit, enough to detect an oversized head. With a limit of
    // 8192 and 8000 bytes buffered, it takes up to 193 more.
    connection.buffer += socket->read(limits_.maxHeadBytes + 1 - connection.buffer.size());
    const auto end = endOfHead(connection.buffer);
    if (end < 0 ? connection.buffer.size() > limits_.maxHeadBytes : end > limits_.maxHeadBytes) {
        logger().warning(QStringLiteral("request head over [%1] bytes, dropping the connection")
                             .arg(limits_.maxHeadBytes));
        drop(socket);
        return;
    }
    if (end < 0) {
        armIdle(socket, connection);
        return;
    }
    // Set before answering, so that anything arriving later is discarded and the responder runs at
    // most once per connection.
    connection.headRead = true;
    const QByteArray head = connection.buffer.left(end);
    connection.buffer.clear();
    socket->readAll();
    answer(socket, connection, head);
}

void LoopbackRedirectListener::answer(QTcpSocket* socket, Connection& connection,
                                      const QByteArray& head) {
    if (!responder_) {
        drop(socket);
        return;
    }
    auto lineEnd = head.indexOf('\n');
    QByteArray line = lineEnd < 0 ? head : head.left(lineEnd);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    // "GET /?code=a HTTP/1.1" splits into method, target and version. A line of another shape does
    // not reach the responder and is answered with a default-constructed Answer.
    const auto parts = line.split(' ');
    Answer reply;
    if (parts.size() == 3 && !parts[0].isEmpty() && !parts[1].isEmpty() &&
        parts[2].startsWith("HTTP/1.")) {
        try {
            reply = responder_(parts[0], parts[1]);
        } catch (const std::exception& failure) {
            logger().warning(QStringLiteral("answering a request failed: %1")
                                 .arg(QString::fromUtf8(failure.what())));
            reply = Answer::notFound();
        }
    }
    // The responder may have closed the listener.
    if (!connections_.contains(socket)) {
        return;
    }
    const QByteArray bytes = answerBytes(reply);
    // Stored before the write, since written() measures progress against `toWrite`, which covers
    // headers and body.
    connection.whenSent = std::move(reply.whenSent);
    connection.toWrite = bytes.size();
    socket->write(bytes);
    armIdle(socket, connection);
}

void LoopbackRedirectListener::written(QTcpSocket* socket, qint64 bytes) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) {
        return;
    }
    Connection& connection = *it->second;
    connection.written += bytes;
    // For a 300-byte answer reported as 200 and then 100 bytes, the first call only renews the
    // idle limit and the second goes on to finish.
    if (connection.sent || connection.toWrite == 0 || connection.written < connection.toWrite) {
        armIdle(socket, connection);
        return;
    }
    connection.sent = true;
    if (auto whenSent = std::exchange(connection.whenSent, {})) {
        // On the next turn: whoever waits may close or destroy this listener.
        QMetaObject::invokeMethod(this, std::move(whenSent), Qt::QueuedConnection);
    }
    // Closes after pending data is written; the disconnected signal then leads to drop(). The idle
    // limit is still armed in case the other side does not hang up.
    socket->disconnectFromHost();
}

void LoopbackRedirectListener::armIdle(QTcpSocket* socket, Connection& connection) {
    connection.idle = scheduler_.schedule(limits_.idle, [this, socket] {
        if (connections_.contains(socket)) {
            drop(socket);
        }
    });
}

void LoopbackRedirectListener::drop(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) {
        return;
    }
    // Held until this call returns, then destroyed with its timers; a `whenSent` still in it is
    // never called.
    auto connection = std::move(it->second);
    connections_.erase(it);
    // Must precede abort(), whose signals would otherwise call back into drop().
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
    // A slot is free: a queued connection may come in, and the short limits
    // of the others go. On the next turn, as this may run inside a signal of
    // one of them.
    if (server_.isListening()) {
        QMetaObject::invokeMethod(
            this, [this] { accept(); }, Qt::QueuedConnection);
    }
}

}  // namespace velqor
