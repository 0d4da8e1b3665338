/*
 * Accepts connections on the event loop and gives each socket to serve(), which gathers bytes
 * until a request is complete, records it and asks the handler for a Reply. reply() then aborts
 * the connection, keeps it open or writes the answer, at once or after the reply's delay. Sockets
 * held open are listed in `hanging_`, and the destructor aborts those that still exist.
 */
#include "support/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace velqor::testing {

QByteArray LoopbackHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool LoopbackHttpServer::Request::hasHeader(const QByteArray& name) const {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, quint16 port)
    : handler(std::move(handler)) {
    server_.listen(QHostAddress(QHostAddress::LocalHost), port);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // drained until it returns null.
        while (auto* socket = server_.nextPendingConnection()) {
            ++connections;
            serve(socket);
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    for (const auto& socket : hanging_) {
        if (socket) {
            socket->abort();
        }
    }
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
    // Moves ownership from `server_` to this object; a socket that disconnects deletes itself
    // earlier.
    socket->setParent(this);
    // Shared with the readyRead lambda, so each connection keeps its own partial request between
    // signals.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const auto end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        Request request;
        const auto lines = buffer->left(end).split('\n');
        const auto parts = lines.value(0).trimmed().split(' ');
        request.method = parts.value(0);
        request.target = parts.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const auto line = lines[i].trimmed();
            const auto colon = line.indexOf(':');
            if (colon > 0) {
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
        }
        request.body = buffer->mid(end + 4);
        // A missing Content-Length reads as 0 and never waits. With a length of 10 and 6 bytes
        // here, the handler returns and the buffer stays whole, so the next signal parses the
        // request again from its start.
        if (request.body.size() < request.header("Content-Length").toLongLong()) {
            return;  // the rest of the body is still on its way
        }
        buffer->clear();
        // Recorded before the handler runs, so `requests` already holds this request when the
        // handler looks.
        requests.append(request);
        const Reply answer = handler ? handler(request) : Reply::ok();
        if (answer.delay.count() > 0) {
            // With the socket as the timer's context, a socket deleted during the delay cancels
            // the reply.
            QTimer::singleShot(answer.delay, socket,
                               [this, socket, answer] { reply(socket, answer); });
        } else {
            reply(socket, answer);
        }
    });
}

void LoopbackHttpServer::reply(QTcpSocket* socket, const Reply& reply) {
    switch (reply.action) {
        case Reply::Action::close:
            socket->abort();
            socket->deleteLater();
            return;
        case Reply::Action::hang:
            hanging_.append(socket);
            return;
        case Reply::Action::answer:
            break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    // The length is that of the whole body even when less is sent: 10 bytes with holdAfterBytes 4
    // announce 10 and deliver 4, so the client keeps waiting.
    if (reply.announceLength) {
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    if (reply.holdAfterBytes >= 0) {
        socket->write(head + reply.body.left(reply.holdAfterBytes));
        hanging_.append(socket);
        return;
    }
    socket->write(head + reply.body);
    // Closes only after the pending bytes are written; abort() would discard them.
    socket->disconnectFromHost();
}

}  // namespace velqor::testing
