#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>

#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/db/DbProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "platform/network/LoopbackPorts.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/JsonFilePreferenceStore.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// A subscription of 10,000 share links added end to end through the profile
// repository: downloaded from a server on 127.0.0.1, expanded and parsed,
// checked and written as the profile file by the stand-in core library, and
// stored as one row. Each iteration adds the link once more (the same link
// refreshes its row, so every round does the same work after the first).
// Reported: the time of one add ("ms"), the longest time the event loop went
// without turning ("maxStallMs") and the process's peak resident memory
// during the adds above what it held before ("peakRssDeltaMiB").
namespace {

void addBenchApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "velqor-bench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // lives for the whole process
    }
}

// Answers "/sub" with the subscription and any other path with one share
// link; one request per connection.
class AddBenchServer {
  public:
    AddBenchServer() {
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

QByteArray addBenchSubscription(const AddBenchServer& server, int links) {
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

qint64 addBenchPeakKiB(bool reset) {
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

// A free loopback port for the core library's server (it binds it itself).
quint16 addBenchFreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

// Runs the awaitable on the event loop until it is done; its error is thrown.
template <typename T, typename Awaitable>
T addBenchAwait(Awaitable awaitable) {
    auto slot = std::make_shared<std::optional<T>>();
    auto error = std::make_shared<std::exception_ptr>();
    auto done = std::make_shared<bool>(false);
    [](Awaitable awaitable, std::shared_ptr<std::optional<T>> slot,
       std::shared_ptr<std::exception_ptr> error, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        try {
            slot->emplace(co_await std::move(awaitable));
        } catch (...) {
            *error = std::current_exception();
        }
        *done = true;
    }(std::move(awaitable), slot, error, done);
    while (!*done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (*error) {
        std::rethrow_exception(*error);
    }
    return std::move(**slot);
}

void ProfileAddEndToEnd(benchmark::State& state) {
    using namespace velqor;
    addBenchApplication();
    const int links = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString base = dir.path();
    QDir().mkpath(base + QStringLiteral("/tmp"));
    qputenv(LoopbackPorts::coreVariable, QByteArray::number(addBenchFreePort()));
    qputenv("VELQOR_SECURE_STORE", "memory");

    platform::PluginRegistry registry(nullptr);
    registry.publish<platform::PreferenceStore>(std::make_shared<platform::JsonFilePreferenceStore>(
        base + QStringLiteral("/shared_preferences.json")));
    registry.publish<platform::SecureStore>(std::make_shared<platform::InMemorySecureStore>());
    ProviderContainer holders{{platformRegistryProvider.overrideWithValue(&registry),
                               environmentProvider.overrideWithValue(Environment::prod),
                               appDirectoriesProvider.overrideWithValue(
                                   Directories{base, base + QStringLiteral("/tmp"), base})}};

    AddBenchServer server;
    server.setSubscription(addBenchSubscription(server, links));
    const QString url = QString::fromLatin1(server.url("/sub"));

    std::shared_ptr<ProfileRepository> repository;
    try {
        addBenchAwait<std::shared_ptr<PreferencesStore>>(holders.future(preferencesStoreProvider));
        addBenchAwait<AppInfoEntity>(holders.future(appInfoProvider));
        addBenchAwait<bool>([](std::shared_ptr<TavrinCoreService> core) -> QCoro::Task<bool> {
            co_await core->init();
            co_return true;
        }(holders.read(tavrinCoreServiceProvider)));
        repository = addBenchAwait<std::shared_ptr<ProfileRepository>>(
            holders.future(profileRepositoryProvider));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }

    double stallMs = 0;
    double peakMiB = 0;
    const qint64 before = addBenchPeakKiB(true);
    for (auto _ : state) {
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
        const auto added =
            addBenchAwait<Result<void, ProfileFailure>>(repository->upsertRemote(url)());
        longest = std::max(longest, clock.nsecsElapsed() - last);
        beat.stop();
        stallMs = std::max(stallMs, static_cast<double>(longest) / 1e6);
        if (!added) {
            state.SkipWithError(added.error().toString().toStdString().c_str());
            break;
        }
    }
    peakMiB = static_cast<double>(addBenchPeakKiB(false) - before) / 1024.0;
    state.counters["maxStallMs"] = stallMs;
    state.counters["peakRssDeltaMiB"] = peakMiB;
}

}  // namespace

BENCHMARK(ProfileAddEndToEnd)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
