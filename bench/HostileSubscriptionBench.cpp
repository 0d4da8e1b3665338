#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <exception>
#include <memory>
#include <optional>

#include "core/app_info/AppInfoProvider.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "platform/network/LoopbackPorts.h"
#include "platform/plugins/PluginRegistry.h"
#include "platform/preferences/InMemorySecureStore.h"
#include "platform/preferences/JsonFilePreferenceStore.h"
#include "support/ProfileBenchSupport.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// Subscription bodies of the size limit (16 MiB) in the shapes a hostile
// server chooses, added end to end through the profile repository:
// downloaded from a server on 127.0.0.1, expanded, scanned for headers,
// checked and written back by the core library (in this process, as
// in the app) and stored.
//
//   0: newlines - two share links, then line breaks up to the limit;
//   1: one line - one share link of 16,000,000 bytes (a long path).
//
// Reported per add: the time ("ms"), and the process's peak resident memory
// during the add above what it held before it ("peakRssDeltaMiB"), with the
// body's size ("bodyMiB"). Targets: under 3 s and under 4 times the body.
// The server sends the body in pieces as the connection takes them, so its
// own copy is not counted twice.
namespace {

// The core's port: the one this process already uses, else a free one.
void hostileBenchCorePort() {
    if (!qEnvironmentVariableIsEmpty(velqor::LoopbackPorts::coreVariable)) {
        return;
    }
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    qputenv(velqor::LoopbackPorts::coreVariable, QByteArray::number(probe.serverPort()));
}

// Runs the awaitable on the event loop until it is done; its error is thrown.
template <typename T, typename Awaitable>
T hostileBenchAwait(Awaitable awaitable) {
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

// Answers every request with the body, 256 KiB at a time as the socket
// drains; one request per connection.
class StreamingBodyServer {
  public:
    explicit StreamingBodyServer(QByteArray body) : body_(std::move(body)) {
        server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (auto* socket = server_.nextPendingConnection()) {
                serve(socket);
            }
        });
    }

    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/sub").arg(server_.serverPort());
    }

  private:
    void serve(QTcpSocket* socket) {
        auto sent = std::make_shared<qsizetype>(-1);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        const auto more = [this, socket, sent] {
            constexpr qsizetype piece = 256 * 1024;
            if (*sent < 0 || socket->bytesToWrite() > piece) {
                return;
            }
            if (*sent >= body_.size()) {
                socket->disconnectFromHost();
                return;
            }
            const qsizetype n = std::min(piece, body_.size() - *sent);
            socket->write(body_.constData() + *sent, n);
            *sent += n;
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, sent, more] {
            if (*sent >= 0 || !socket->readAll().contains("\r\n\r\n")) {
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body_.size()) + "\r\n\r\n");
            *sent = 0;
            more();
        });
    }

    QTcpServer server_;
    QByteArray body_;
};

QByteArray hostileBenchBody(int shape) {
    constexpr qsizetype limit = 16 * 1024 * 1024;
    if (shape == 0) {
        QByteArray body =
            "vless://0f6d1d2c-4b8e-4c8f-9b2a-1@a.example.com:443#A\n"
            "trojan://pw@b.example.com:443#B\n";
        body.append(limit - body.size(), '\n');
        return body;
    }
    const QByteArray head = "vless://0f6d1d2c-4b8e-4c8f-9b2a-1@a.example.com:443?type=ws&path=";
    const QByteArray tail = "#Long";
    return head + QByteArray(16'000'000 - head.size() - tail.size(), 'p') + tail;
}

void HostileSubscriptionAdd(benchmark::State& state) {
    using namespace velqor;
    using namespace velqor::bench;
    ensureBenchApplication();
    QTemporaryDir dir;
    const QString base = dir.path();
    QDir().mkpath(base + QStringLiteral("/tmp"));
    hostileBenchCorePort();
    qputenv("VELQOR_SECURE_STORE", "memory");

    platform::PluginRegistry registry(nullptr);
    registry.publish<platform::PreferenceStore>(std::make_shared<platform::JsonFilePreferenceStore>(
        base + QStringLiteral("/shared_preferences.json")));
    registry.publish<platform::SecureStore>(std::make_shared<platform::InMemorySecureStore>());
    ProviderContainer holders{{platformRegistryProvider.overrideWithValue(&registry),
                               environmentProvider.overrideWithValue(Environment::prod),
                               appDirectoriesProvider.overrideWithValue(
                                   Directories{base, base + QStringLiteral("/tmp"), base})}};

    const QByteArray body = hostileBenchBody(static_cast<int>(state.range(0)));
    StreamingBodyServer server(body);
    std::shared_ptr<ProfileRepository> repository;
    try {
        hostileBenchAwait<std::shared_ptr<PreferencesStore>>(
            holders.future(preferencesStoreProvider));
        hostileBenchAwait<AppInfoEntity>(holders.future(appInfoProvider));
        hostileBenchAwait<bool>([](std::shared_ptr<TavrinCoreService> core) -> QCoro::Task<bool> {
            co_await core->init();
            co_return true;
        }(holders.read(tavrinCoreServiceProvider)));
        repository = hostileBenchAwait<std::shared_ptr<ProfileRepository>>(
            holders.future(profileRepositoryProvider));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }

    double peakMiB = 0;
    for (auto _ : state) {
        const qint64 before = benchPeakKiB(true);
        const auto added = hostileBenchAwait<Result<void, ProfileFailure>>(
            repository->upsertRemote(server.url())());
        peakMiB = std::max(peakMiB, static_cast<double>(benchPeakKiB(false) - before) / 1024.0);
        if (!added) {
            state.SkipWithError(added.error().toString().toStdString().c_str());
            break;
        }
    }
    state.counters["peakRssDeltaMiB"] = peakMiB;
    state.counters["bodyMiB"] = static_cast<double>(body.size()) / (1024.0 * 1024.0);
}

}  // namespace

// A fixed count: the core serves once per process, so the function
// must not be called again to find an iteration count.
BENCHMARK(HostileSubscriptionAdd)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
