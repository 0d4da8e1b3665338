#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/http_client/AppHttpClient.h"
#include "features/profile/data/ProfileParser.h"

// A subscription of 10,000 share links (plus four link lines that each point
// to a small body) added through ProfileParser::addRemote from a server on
// 127.0.0.1: download, link-line expansion, header collection and parsing.
// Reported per add: the time ("ms" is the iteration's), the longest time the
// event loop went without turning ("maxStallMs", measured by a 0 ms timer that
// records the gap between its firings), and the process's peak resident
// memory during the add above what it held before ("peakRssDeltaMiB").
// Targets: the whole add within 1 s, no stall above 16 ms.
namespace {

void parserBenchApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "velqor-bench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // lives for the whole process
    }
}

// Answers every request with the body for its path: "/sub" the subscription,
// any other path a short body. One request per connection.
class ParserBenchServer {
  public:
    ParserBenchServer() {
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
            QByteArray head =
                "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n"
                "profile-title: base64:QmVuY2g=\r\n"
                "subscription-userinfo: upload=1; download=2; total=3; expire=0\r\n"
                "profile-update-interval: 12\r\n\r\n";
            socket->write(head + body);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QByteArray subscription_;
};

QByteArray parserBenchSubscription(const ParserBenchServer& server, int links) {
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
qint64 parserBenchPeakKiB(bool reset) {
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

QCoro::Task<void> parserBenchAdd(
    velqor::ProfileParser& parser, QString url, QString workFile,
    std::shared_ptr<
        std::optional<velqor::Result<velqor::ProfileEntriesCompanion, velqor::ProfileFailure>>>
        slot) {
    *slot = co_await parser.addRemote(std::nullopt, QStringLiteral("bench"), workFile, url);
}

void ProfileParserAddRemote(benchmark::State& state) {
    using namespace velqor;
    parserBenchApplication();
    const int links = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    // The body holds its own server's address in its link lines.
    ParserBenchServer server;
    server.setSubscription(parserBenchSubscription(server, links));
    auto client =
        std::make_shared<AppHttpClient>(std::chrono::seconds(15), QStringLiteral("Velqor/bench"));
    ProfileParser parser(client, [] { return false; });
    const QString url = QString::fromLatin1(server.url("/sub"));

    double stallMs = 0;
    double peakMiB = 0;
    for (auto _ : state) {
        const QString workFile = dir.filePath(QStringLiteral("configs/bench.tmp.json"));
        auto slot =
            std::make_shared<std::optional<Result<ProfileEntriesCompanion, ProfileFailure>>>();
        const qint64 before = parserBenchPeakKiB(true);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer beat;
        beat.setInterval(0);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        beat.start();
        auto task = parserBenchAdd(parser, url, workFile, slot);
        while (!slot->has_value()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        longest = std::max(longest, clock.nsecsElapsed() - last);
        beat.stop();
        stallMs = std::max(stallMs, static_cast<double>(longest) / 1e6);
        peakMiB =
            std::max(peakMiB, static_cast<double>(parserBenchPeakKiB(false) - before) / 1024.0);
        if (!**slot) {
            state.SkipWithError((*slot)->error().toString().toStdString().c_str());
            break;
        }
        QFile::remove(workFile);
    }
    state.counters["maxStallMs"] = stallMs;
    state.counters["peakRssDeltaMiB"] = peakMiB;
}

}  // namespace

BENCHMARK(ProfileParserAddRemote)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
