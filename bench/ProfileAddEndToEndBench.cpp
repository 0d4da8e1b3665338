#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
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
#include "support/ProfileBenchSupport.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// A subscription of 10,000 share links added end to end through the profile
// repository: downloaded from a server on 127.0.0.1, expanded and parsed,
// checked and written as the profile file by the core library, and
// stored as one row. Each iteration adds the link once more (the same link
// refreshes its row, so every round does the same work after the first).
// Reported: the time of one add ("ms"), the longest time the event loop went
// without turning ("maxStallMs") and the process's peak resident memory
// during the adds above what it held before ("peakRssDeltaMiB").
namespace {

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
    using namespace velqor::bench;
    ensureBenchApplication();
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

    SubscriptionBenchServer server;
    server.setSubscription(benchSubscription(server, links));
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
    const qint64 before = benchPeakKiB(true);
    for (auto _ : state) {
        EventLoopStallMeter stalls;
        const auto added =
            addBenchAwait<Result<void, ProfileFailure>>(repository->upsertRemote(url)());
        stallMs = std::max(stallMs, stalls.stop());
        if (!added) {
            state.SkipWithError(added.error().toString().toStdString().c_str());
            break;
        }
    }
    peakMiB = static_cast<double>(benchPeakKiB(false) - before) / 1024.0;
    state.counters["maxStallMs"] = stallMs;
    state.counters["peakRssDeltaMiB"] = peakMiB;
}

}  // namespace

// A fixed count: the core serves once per process, so the function
// must not be called again to find an iteration count.
BENCHMARK(ProfileAddEndToEnd)
    ->Arg(10000)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
