/*
 * Carries a socket from its first byte to its answer: arriving bytes go through the reader, and a
 * complete request goes to the handler. The reader's verdict and the deadline timer both end in
 * answer(), where answered_ lets only the first response through. Closing the socket then deletes
 * the object, so its creator need not free it.
 */
#include "HttpConnection.h"

#include <QTcpSocket>

namespace velqor::accountservice {

HttpConnection::HttpConnection(QTcpSocket* socket, const Handler& handler,
                               HttpRequestReader::Limits limits, std::chrono::milliseconds deadline,
                               QObject* parent)
    : QObject(parent), socket_(socket), handler_(handler), reader_(limits) {
    socket_->setParent(this);
    // Nothing beyond one request and its body is held in memory.
    socket_->setReadBufferSize(limits.maxHeadBytes + limits.maxBodyBytes + 1);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::read);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        answer(HttpResponse::error(408, QStringLiteral("The request did not arrive in time.")));
    });
    // Started once and not again on later reads, so the limit covers the whole request however
    // slowly it trickles in.
    deadline_.start(deadline);
    // Bytes that came before readyRead was connected may raise no further signal, so they are
    // fetched here.
    read();
}

void HttpConnection::read() {
    if (answered_) {
        socket_->readAll();
        return;
    }
    switch (reader_.feed(socket_->readAll())) {
        case HttpRequestReader::State::reading:
            return;
        case HttpRequestReader::State::failed:
            answer(HttpResponse::error(
                reader_.failureStatus(),
                QStringLiteral("Bad request: %1.").arg(reader_.failureReason())));
            return;
        case HttpRequestReader::State::complete:
            answer(handled());
            return;
    }
}

HttpResponse HttpConnection::handled() const {
    // Nothing a handler throws may reach the event loop.
    try {
        return handler_(reader_.request());
    } catch (const std::exception&) {
        return HttpResponse::error(500, QStringLiteral("The service failed to answer."));
    }
}

void HttpConnection::answer(const HttpResponse& response) {
    if (answered_) {
        return;
    }
    answered_ = true;
    deadline_.stop();
    socket_->write(response.serialized());
    socket_->disconnectFromHost();
    // A socket that is already disconnected emits no further signal, so the deletion has to be
    // asked for here.
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        deleteLater();
    }
}

}  // namespace velqor::accountservice
