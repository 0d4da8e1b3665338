#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <functional>

#include <QTcpSocket>

namespace velqor::testing {

// A small HTTP/1.1 server on 127.0.0.1 at a free port (or a given one), for
// tests of HTTP clients. Every request (request line and headers; no bodies) is recorded
// and answered by the handler, one request per connection. Also serves as a
// forward proxy: a proxied request's target is the absolute address.
//
// An answer may wait (after()), stop after the first bytes of its body and
// hold the connection open (heldAfter()), leave its length unsaid
// (withoutLength()), and carry a header more than once
// (withHeader() twice with the same name).
class LoopbackHttpServer : public QObject {
  public:
    struct Request {
        QByteArray method;
        // As sent: "/path?query", or "http://host:port/path" through a proxy.
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header named `name` (any case); empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    struct Reply {
        enum class Action { answer, close, hang };
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Action action = Action::answer;
        // How long the answer (or the closing) waits after the request.
        std::chrono::milliseconds delay{0};
        // When not negative: only the head and this many body bytes are
        // sent, then the connection is held open without an end.
        qsizetype holdAfterBytes = -1;
        // False: no Content-Length; the body ends with the connection.
        bool announceLength = true;

        static Reply ok(QByteArray body = {}) { return Reply{200, {}, std::move(body)}; }
        static Reply withStatus(int code) { return Reply{code, {}, {}}; }
        static Reply redirect(int code, const QByteArray& location) {
            return Reply{code, {{QByteArrayLiteral("Location"), location}}, {}};
        }
        static Reply closeConnection() { return Reply{0, {}, {}, Action::close}; }
        static Reply hang() { return Reply{0, {}, {}, Action::hang}; }

        Reply after(std::chrono::milliseconds wait) const {
            Reply delayed = *this;
            delayed.delay = wait;
            return delayed;
        }
        Reply heldAfter(qsizetype bodyBytes) const {
            Reply held = *this;
            held.holdAfterBytes = bodyBytes;
            return held;
        }
        Reply withoutLength() const {
            Reply unannounced = *this;
            unannounced.announceLength = false;
            return unannounced;
        }
        // A copy with one more header line; the same name again sends the
        // header twice.
        Reply withHeader(const QByteArray& name, const QByteArray& value) const {
            Reply more = *this;
            more.headers.append({name, value});
            return more;
        }
    };

    using Handler = std::function<Reply(const Request& request)>;

    // Port 0: a free one. A given port that is taken leaves the server not
    // listening.
    explicit LoopbackHttpServer(Handler handler = {}, quint16 port = 0);
    ~LoopbackHttpServer() override;

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port><path>".
    QUrl url(const QString& path = QStringLiteral("/")) const;
    void close() { server_.close(); }

    Handler handler;
    QList<Request> requests;
    // Connections accepted, with or without a request.
    int connections = 0;

  private:
    void serve(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const Reply& reply);

    QTcpServer server_;
    QList<QPointer<QTcpSocket>> hanging_;
};

}  // namespace velqor::testing
