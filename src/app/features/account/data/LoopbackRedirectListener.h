#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

#include "core/async/TimerScheduler.h"
#include "core/logger/InfraLogger.h"

class QTcpSocket;

namespace velqor {

// The one-shot HTTP listener a browser sign-in comes back to: 127.0.0.1
// only, on a port the system picks.
//
// Each connection is read on its own (a slow one holds up nothing): the
// request line and headers up to the blank line, bounded in size and in idle
// time; a body is never read. The responder then answers it, every answer
// with Content-Length and "Connection: close", and the connection is closed
// once the answer is written. A request over the limits, or one that stays
// idle too long, is dropped without an answer. A connection beyond the limit
// of open ones waits in the system's queue until a slot is free; while every
// slot is taken, a connection that has not sent its whole request within a
// short time (a browser sends it at once) is dropped, so that nobody can hold
// the slots against the real callback.
//
// close() (also on destruction) stops listening and drops every open
// connection at once; a connect to the port is refused from then on.
class LoopbackRedirectListener : public QObject, private InfraLogger<LoopbackRedirectListener> {
  public:
    using InfraLogger::logger;

    struct Limits {
        // The request line and headers together.
        qint64 maxHeadBytes = 16 * 1024;
        // How long a connection may go without progress.
        std::chrono::milliseconds idle{10000};
        int maxConnections = 16;
        // While every slot is taken: how long a connection may take to send
        // its whole request.
        std::chrono::milliseconds idleWhileFull{2000};
    };

    // What a request is answered with.
    struct Answer {
        int status = 404;
        QByteArray reason = QByteArrayLiteral("Not Found");
        // Empty: no Content-Type header.
        QByteArray contentType;
        QByteArray body;
        // Runs once the whole answer was handed to the system, before the
        // connection is closed; not when the connection failed first.
        std::function<void()> whenSent;

        // 404 with no body.
        static Answer notFound() { return Answer{}; }
        // 200 "text/html; charset=utf-8" with `page`.
        static Answer html(QByteArray page, std::function<void()> whenSent = {});
    };

    // Answers a request from its method and target ("/?code=...").
    using Responder = std::function<Answer(const QByteArray& method, const QByteArray& target)>;

    // `scheduler` times the idle limit and must outlive the listener.
    explicit LoopbackRedirectListener(TimerScheduler& scheduler = TimerScheduler::system());
    LoopbackRedirectListener(TimerScheduler& scheduler, Limits limits);
    ~LoopbackRedirectListener() override;

    // Starts listening on 127.0.0.1 at a port the system picks; throws
    // std::runtime_error when that fails.
    void bind();
    bool isListening() const { return server_.isListening(); }
    // The bound port; 0 before bind() and after close().
    quint16 port() const;

    // Answers every request from now on with `responder`. Until then (and
    // after close()) a request is dropped without an answer.
    void serve(Responder responder);
    // Stops listening and drops every open connection.
    void close();

    // Open connections, for tests.
    std::size_t openConnections() const { return connections_.size(); }

  private:
    struct Connection;

    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, Connection& connection, const QByteArray& head);
    void written(QTcpSocket* socket, qint64 bytes);
    void armIdle(QTcpSocket* socket, Connection& connection);
    // While every slot is taken: every connection still sending its request
    // gets the short limit; once a slot is free again, the short limits go.
    void armWhileFull();
    void drop(QTcpSocket* socket);

    TimerScheduler& scheduler_;
    Limits limits_;
    QTcpServer server_;
    Responder responder_;
    std::unordered_map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
};

}  // namespace velqor
