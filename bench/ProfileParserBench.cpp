#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "core/http_client/AppHttpClient.h"
#include "features/profile/data/ProfileParser.h"
#include "support/ProfileBenchSupport.h"

// A subscription of 10,000 share links (plus four link lines that each point
// to a small body) added through ProfileParser::addRemote from a server on
// 127.0.0.1: download, link-line expansion, header collection and parsing.
// Reported per add: the time ("ms" is the iteration's), the longest time the
// event loop went without turning ("maxStallMs") and the process's peak
// resident memory during the add above what it held before
// ("peakRssDeltaMiB").
// Targets: the whole add within 1 s, no stall above 16 ms.
namespace {

QCoro::Task<void> parserBenchAdd(
    velqor::ProfileParser& parser, QString url, QString workFile,
    std::shared_ptr<
        std::optional<velqor::Result<velqor::ProfileEntriesCompanion, velqor::ProfileFailure>>>
        slot) {
    *slot = co_await parser.addRemote(std::nullopt, QStringLiteral("bench"), workFile, url);
}

void ProfileParserAddRemote(benchmark::State& state) {
    using namespace velqor;
    using namespace velqor::bench;
    ensureBenchApplication();
    const int links = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    // The body holds its own server's address in its link lines.
    SubscriptionBenchServer server;
    server.setSubscription(benchSubscription(server, links));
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
        const qint64 before = benchPeakKiB(true);
        EventLoopStallMeter stalls;
        auto task = parserBenchAdd(parser, url, workFile, slot);
        while (!slot->has_value()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        stallMs = std::max(stallMs, stalls.stop());
        peakMiB = std::max(peakMiB, static_cast<double>(benchPeakKiB(false) - before) / 1024.0);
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
