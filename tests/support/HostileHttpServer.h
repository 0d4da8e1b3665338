#pragma once

#include <QByteArray>
#include <QUrl>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace velqor::testing {

// A loopback HTTP server that pushes a body as fast as the connection takes
// it, on a thread of its own (as a remote server would: the client's event
// loop does not pace it). Every request is answered with status 200 and
// either an endless chunked body or a Content-Length that the body then
// follows. A safety cap ends the body, so a client that fails to stop costs
// the machine a bounded amount.
//
// It counts the body bytes handed to the system and notes when the count
// passed a mark (the client's limit, in tests).
//
// Or it answers every request with bytes of the test's making, as they
// stand: a head (status line and headers, however many or long), then a
// piece sent again and again up to a cap (a compressed body that never
// ends, say); the pieces count as the body. The connection then stays open
// until the client ends it.
class HostileHttpServer {
  public:
    enum class Body { endlessChunked, announcedLength };

    HostileHttpServer(Body body, qint64 mark, qint64 announcedLength = 0,
                      qint64 cap = 1024LL * 1024 * 1024);
    HostileHttpServer(QByteArray head, QByteArray piece, qint64 cap, qint64 mark = 0);
    ~HostileHttpServer();
    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port><path>".
    QUrl url(const QString& path = QStringLiteral("/")) const;

    qint64 bodyBytesSent() const { return sent_.load(); }
    int requests() const { return requests_.load(); }
    // When the bytes sent first passed the mark; none before.
    std::optional<std::chrono::steady_clock::time_point> markPassedAt() const;

  private:
    void run();
    void serve(int connection);
    bool sendAll(int connection, const char* data, std::size_t size);

    void listen();
    void serveRaw(int connection);
    void countSent(qint64 size);

    Body body_ = Body::announcedLength;
    bool raw_ = false;
    QByteArray head_;
    QByteArray piece_;
    qint64 mark_;
    qint64 announcedLength_;
    qint64 cap_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
    std::atomic<int> requests_{0};
    std::atomic<qint64> markPassedNanos_{-1};
    std::thread thread_;
};

}  // namespace velqor::testing
