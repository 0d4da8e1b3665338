#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpSocket>
#include <memory>

namespace velqor::testing {

// Plays the browser against a loopback listener over real TCP: sends one raw
// request and reads the answer until the server closes the connection.
class LoopbackBrowser {
  public:
    struct Answer {
        // False when the connection failed or closed before any answer.
        bool answered = false;
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // The whole answer as received.
        QByteArray raw;

        // The first header named `name` (any case); empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    // GET `target` ("/?code=...") from 127.0.0.1:`port`.
    static Answer get(quint16 port, const QByteArray& target, int timeoutMs = 5000);
    // Sends `request` as it is.
    static Answer send(quint16 port, const QByteArray& request, int timeoutMs = 5000);
    // Whether a connection to `address`:`port` is refused (or fails) rather
    // than accepted.
    static bool refuses(quint16 port, const QHostAddress& address = QHostAddress::LocalHost,
                        int timeoutMs = 5000);

    // A connection that is left open, to write to piece by piece.
    static std::unique_ptr<QTcpSocket> open(quint16 port, int timeoutMs = 5000);
    // Reads what `socket` receives until the server closes it.
    static Answer finish(QTcpSocket& socket, int timeoutMs = 5000);
    // Whether the server closed `socket` within `timeoutMs`.
    static bool closedByServer(QTcpSocket& socket, int timeoutMs = 5000);

    static Answer parse(const QByteArray& raw);
};

}  // namespace velqor::testing
