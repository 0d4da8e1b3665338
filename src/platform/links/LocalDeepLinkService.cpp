/*
 * Accepts local connections, checks who is calling and collects one line from each, all driven by
 * Qt signals on the event loop. A finished line raises the window and then takes the same path as
 * a link from the command line: to the handler, or into a queue until one is set. The peer check,
 * the connection count and the read timer all apply before a line has any effect.
 */
#include "platform/links/LocalDeepLinkService.h"

#include <QLocalSocket>
#include <QTimer>

#include "platform/links/HandOffLine.h"

namespace velqor::platform {

LocalDeepLinkService::LocalDeepLinkService(std::shared_ptr<PeerCredentials> credentials,
                                           std::chrono::milliseconds readLimit, QObject* parent)
    : QObject(parent), credentials_(std::move(credentials)), readLimit_(readLimit) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &LocalDeepLinkService::acceptPending);
}

// Call this only after finding that no instance answers on the path: an address in use is taken
// for a leftover and its file is removed.
bool LocalDeepLinkService::listen(const QString& socketPath) {
    if (server_.listen(socketPath)) {
        return true;
    }
    if (server_.serverError() != QAbstractSocket::AddressInUseError) {
        return false;
    }
    // The caller found nobody serving it, so the file is a leftover.
    QLocalServer::removeServer(socketPath);
    return server_.listen(socketPath);
}

void LocalDeepLinkService::addLink(const QString& link) {
    receive(link);
}

void LocalDeepLinkService::setLinkHandler(LinkHandler handler) {
    linkHandler_ = std::move(handler);
    // From the event loop, so that whoever set the handler is listening by
    // then.
    QTimer::singleShot(0, this, [this] {
        // Each link leaves the queue before its handler runs. The handler is tested again on every
        // round, so clearing it midway keeps the remaining links.
        while (linkHandler_ && !waiting_.isEmpty()) {
            linkHandler_(waiting_.takeFirst());
        }
    });
}

void LocalDeepLinkService::setRaiseHandler(RaiseHandler handler) {
    raiseHandler_ = std::move(handler);
}

void LocalDeepLinkService::acceptPending() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        const auto peer = credentials_->peerUserId(socket->socketDescriptor());
        // Refused when eight connections are open, or when the peer is unknown or another user.
        // Such a socket was never counted and has no `disconnected` handler yet, so it is deleted
        // here.
        if (open_ >= maxConnections || !peer || *peer != credentials_->ownUserId()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++open_;
        auto line = std::make_shared<HandOffLine>();
        auto* limit = new QTimer(socket);
        limit->setSingleShot(true);
        // The timer runs from acceptance and is not restarted by arriving bytes, so a slow trickle
        // cannot extend it.
        connect(limit, &QTimer::timeout, socket, &QLocalSocket::abort);
        // The one place where the count goes down: a timeout, a settled line and a peer that
        // leaves all end in `disconnected`.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            --open_;
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, line] {
            const auto state = line->append(socket->readAll());
            if (state == HandOffLine::State::incomplete) {
                return;
            }
            // Closing first gives the slot back before the handlers run; the text stays in `line`.
            socket->abort();
            if (state == HandOffLine::State::complete) {
                handOff(line->text());
            }
        });
        limit->start(readLimit_);
        // Bytes that came with the connection are not announced again.
        if (socket->bytesAvailable() > 0) {
            QTimer::singleShot(0, socket, [socket] { emit socket->readyRead(); });
        }
    }
}

void LocalDeepLinkService::handOff(const QString& text) {
    // A later start always asks for the window: a link is handled in sight.
    if (raiseHandler_) {
        raiseHandler_();
    }
    receive(text);
}

void LocalDeepLinkService::receive(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    // While older links still wait, a new one joins the queue even with a handler set, or it would
    // overtake them.
    if (linkHandler_ && waiting_.isEmpty()) {
        linkHandler_(text);
        return;
    }
    // With 16 links waiting, a 17th pushes out the oldest.
    if (waiting_.size() >= maxWaiting) {
        waiting_.removeFirst();
    }
    waiting_.append(text);
}

}  // namespace velqor::platform
