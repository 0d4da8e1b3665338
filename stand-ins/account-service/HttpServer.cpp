/*
 * Turns each accepted socket into an HttpConnection that reads, answers and deletes itself, driven
 * by the event loop of the server's thread.
 */
#include "HttpServer.h"

#include <QTcpSocket>

namespace velqor::accountservice {

HttpServer::HttpServer(Handler handler, HttpRequestReader::Limits limits,
                       std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), limits_(limits), deadline_(deadline) {
    // Connections beyond the backlog wait in the system's queue.
    server_.setMaxPendingConnections(64);
    connect(&server_, &QTcpServer::newConnection, this, &HttpServer::accept);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    if (server_.listen(address, port)) {
        return true;
    }
    if (error != nullptr) {
        *error = server_.serverError() == QAbstractSocket::AddressInUseError
                     ? QStringLiteral("the port is already in use by another program")
                     : server_.errorString();
    }
    return false;
}

void HttpServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The connection keeps a reference to handler_, not a copy, so the handler must stay in
        // place while connections are open. As their parent, the server frees those still open
        // when it is destroyed.
        new HttpConnection(socket, handler_, limits_, deadline_, this);
    }
}

}  // namespace velqor::accountservice
