#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

// What the subscription benchmarks share: the application object, a
// subscription server on 127.0.0.1, the subscription body, the process's
// peak memory and the event loop's longest stall.
namespace velqor::bench {

// The application object every benchmark of this process uses.
inline void ensureBenchApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "velqor-bench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // lives for the whole process
    }
}

// Answers "/sub" with the subscription and any other path with one share
// link named after the path, each with the usual subscription headers; one
// request per connection. Runs on the benchmark's own thread, like a server
// on the same machine would share its processor.
class SubscriptionBenchServer {
  public:
    SubscriptionBenchServer() {
        server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (auto* socket = server_.nextPendingConnection()) {
                serve(socket);
            }
        });
    }

    void setSubscription(QByteArray body) { subscription_ = std::move(body); }

    QByteArray url(const QByteArray& path) const {
        return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()) + path;
    }

  private:
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) {
                return;
            }
            const QByteArray path = buffer->split(' ').value(1);
            const QByteArray body =
                path == "/sub" ? subscription_
                               : QByteArray("trojan://p@nested.example:443#") + path.mid(1);
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n"
                          "profile-title: base64:QmVuY2g=\r\n"
                          "subscription-userinfo: upload=1; download=2; total=3; expire=0\r\n"
                          "profile-update-interval: 12\r\n\r\n" +
                          body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QByteArray subscription_;
};

// A subscription body of `links` share links with a link line to `server`
// after every 2,500th (four for 10,000).
inline QByteArray benchSubscription(const SubscriptionBenchServer& server, int links) {
    QByteArray body = "#profile-title: Bench\n";
    body.reserve(links * 110);
    for (int n = 0; n < links; ++n) {
        body += "vless://0f6d1d2c-4b8e-4c8f-9b2a-" + QByteArray::number(100000000000LL + n) +
                "@server" + QByteArray::number(n) +
                ".example.com:443?security=tls&type=ws&path=%2Fws#Server%20" +
                QByteArray::number(n) + "\n";
        if (n % 2500 == 0) {
            body += server.url("/nested" + QByteArray::number(n)) + "\n";
        }
    }
    return body;
}

// The process's peak resident memory in KiB, after resetting it to the
// current figure when `reset` (Linux keeps the peak in /proc/self/status).
inline qint64 benchPeakKiB(bool reset) {
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) {
            clear.write("5");
        }
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// The longest time this thread's event loop went without turning while the
// meter ran: a 0 ms timer records the gap between its firings. With
// VELQOR_BENCH_STALLS set, every gap above 16 ms is printed with the wall
// time it ended at, to match against the log lines.
class EventLoopStallMeter {
  public:
    EventLoopStallMeter() : print_(qEnvironmentVariableIsSet("VELQOR_BENCH_STALLS")) {
        beat_.setInterval(0);
        QObject::connect(&beat_, &QTimer::timeout, [this] { mark(); });
        clock_.start();
        beat_.start();
    }

    // Stops the meter; the longest gap in milliseconds, the last one (up to
    // now) included.
    double stop() {
        mark();
        beat_.stop();
        return static_cast<double>(longest_) / 1e6;
    }

  private:
    void mark() {
        const qint64 now = clock_.nsecsElapsed();
        if (print_ && now - last_ > 16'000'000) {
            std::fprintf(stderr, "%s stall of %.1f ms\n",
                         qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                         static_cast<double>(now - last_) / 1e6);
        }
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    bool print_;
    QElapsedTimer clock_;
    QTimer beat_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

}  // namespace velqor::bench
