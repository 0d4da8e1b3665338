/*
 * Drives a QTcpSocket by running the event loop until the socket reaches a state or the time is
 * up. get() builds a request for send(), which chains open(), a write and finish(); finish()
 * collects the bytes and hands them to parse(). open() and finish() also work on their own, around
 * writes made by the test. A failure shows as a null socket or as an Answer with `answered` false.
 */
#include "support/LoopbackBrowser.h"

#include "support/EventLoop.h"

namespace velqor::testing {

QByteArray LoopbackBrowser::Answer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool LoopbackBrowser::Answer::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

LoopbackBrowser::Answer LoopbackBrowser::get(quint16 port, const QByteArray& target,
                                             int timeoutMs) {
    return send(port,
                QByteArrayLiteral("GET ") + target +
                    QByteArrayLiteral(" HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n"),
                timeoutMs);
}

LoopbackBrowser::Answer LoopbackBrowser::send(quint16 port, const QByteArray& request,
                                              int timeoutMs) {
    auto socket = open(port, timeoutMs);
    if (!socket) {
        return {};
    }
    socket->write(request);
    return finish(*socket, timeoutMs);
}

bool LoopbackBrowser::refuses(quint16 port, const QHostAddress& address, int timeoutMs) {
    QTcpSocket socket;
    bool failed = false;
    // Connected before connectToHost(), so that an early error is not missed.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&] { failed = true; });
    socket.connectToHost(address, port);
    processEventsUntil([&] { return failed || socket.state() == QAbstractSocket::ConnectedState; },
                       timeoutMs);
    // A timeout without an error gives false, so false alone does not prove that the connection
    // was accepted.
    const bool refused = failed && socket.state() != QAbstractSocket::ConnectedState;
    socket.abort();
    return refused;
}

std::unique_ptr<QTcpSocket> LoopbackBrowser::open(quint16 port, int timeoutMs) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    // The wait also ends at UnconnectedState, after a failed attempt, hence the second look at the
    // state.
    if (!processEventsUntil(
            [&] {
                return socket->state() == QAbstractSocket::ConnectedState ||
                       socket->state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs) ||
        socket->state() != QAbstractSocket::ConnectedState) {
        return nullptr;
    }
    return socket;
}

// A server that keeps the connection open costs the full `timeoutMs`; what has arrived by then is
// still parsed.
LoopbackBrowser::Answer LoopbackBrowser::finish(QTcpSocket& socket, int timeoutMs) {
    QByteArray raw;
    processEventsUntil(
        [&] {
            raw += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    raw += socket.readAll();
    return parse(raw);
}

bool LoopbackBrowser::closedByServer(QTcpSocket& socket, int timeoutMs) {
    return processEventsUntil(
        [&] {
            socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
}

LoopbackBrowser::Answer LoopbackBrowser::parse(const QByteArray& raw) {
    Answer answer;
    answer.raw = raw;
    const auto end = raw.indexOf("\r\n\r\n");
    if (end < 0) {
        return answer;
    }
    // Splitting at \n leaves a \r on the lines, which trimmed() removes: "HTTP/1.1 200 OK\r" gives
    // HTTP/1.1, 200 and OK, so the status becomes 200.
    const QList<QByteArray> lines = raw.left(end).split('\n');
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.")) {
        return answer;
    }
    answer.answered = true;
    answer.status = status[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates: "Host: a:80" gives the name Host and the value a:80.
        const auto colon = lines[i].indexOf(':');
        if (colon > 0) {
            answer.headers.append(
                {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
    }
    // The 4 skips the blank line's \r\n\r\n. The body is taken as received: it is not checked
    // against Content-Length, and chunks are not decoded.
    answer.body = raw.mid(end + 4);
    return answer;
}

}  // namespace velqor::testing
