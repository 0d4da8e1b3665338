#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <functional>

#include <QTcpSocket>

namespace velqor::testing {

// A small HTTP/1.1 server on 127.0.0.1 at a free port, for tests of HTTP
// clients. Every request (request line and headers; no bodies) is recorded
// and answered by the handler, one request per connection. Also serves as a
// forward proxy: a proxied request's target is the absolute address.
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

        static Reply ok(QByteArray body = {}) { return Reply{200, {}, std::move(body)}; }
        static Reply withStatus(int code) { return Reply{code, {}, {}}; }
        static Reply redirect(int code, const QByteArray& location) {
            return Reply{code, {{QByteArrayLiteral("Location"), location}}, {}};
        }
        static Reply closeConnection() { return Reply{0, {}, {}, Action::close}; }
        static Reply hang() { return Reply{0, {}, {}, Action::hang}; }
    };

    using Handler = std::function<Reply(const Request& request)>;

    explicit LoopbackHttpServer(Handler handler = {});
    ~LoopbackHttpServer() override;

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

    QTcpServer server_;
    QList<QPointer<QTcpSocket>> hanging_;
};

}  // namespace velqor::testing
