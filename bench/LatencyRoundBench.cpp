#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/CoreEngine.h"
#include "engine/V2rayEngine.h"
#include "features/proxy/model/OutboundGroupSorter.h"
#include "features/proxy/widget/OutboundListModel.h"
#include "support/LocalV2rayServer.h"
#include "support/RootViewBenchWindow.h"
#include "support/ThreadedHttpServer.h"

// Latency rounds over many outbounds on loopback servers, measured with the
// core's own round (ten probes at a time, results published every 250 ms),
// each probe a real one: SOCKS5 into Debian's v2ray, VLESS to a local v2ray
// server, HTTP to a loopback web server.
//
// BM_LatencyRound/N: from the start's answer until every outbound has a
// delay in the groups. Targets: 1,000 within 10 s, 10,000 within 60 s.
// The N outbounds are copies of the local server, all carried by the
// engine's one inbound.
//
// BM_LatencyRoundUiTimers/10000: the same round while the UI thread takes
// every group the core publishes (copied in as the stream hands it over,
// sorted by delay, shown by the proxies page's list model) and a 10 ms
// timer runs beside it: its lateness, 99th percentile. Target: under 100 ms.
//
// velqor-bench --benchmark_filter=BM_LatencyRound

namespace {
namespace latencyround {

using Clock = std::chrono::steady_clock;
using velqor::proxycore::CoreEngine;
using velqor::proxycore::ProxyEngine;
using velqor::proxycore::V2rayEngine;
using velqor::testing::LocalV2rayServer;
using velqor::testing::ThreadedHttpServer;

struct Setup {
    QTemporaryDir dir;
    ThreadedHttpServer web;
    LocalV2rayServer server;
    std::unique_ptr<CoreEngine> core;
    std::shared_ptr<velqor::proxycore::Feed<tvcore::OutboundGroupList>> groups;
    std::string error;

    explicit Setup(std::size_t outbounds) {
        qunsetenv("VELQOR_CORE_TEST_ENGINE");
        qunsetenv("VELQOR_CORE_TEST_MIXED_PORT");
        if (!server.error().empty()) {
            error = server.error();
            return;
        }
        const std::string work = dir.path().toStdString();
        core = std::make_unique<CoreEngine>(velqor::proxycore::CoreDirectories{work, work, work},
                                            false);
        core->changeSettings(nlohmann::json{
            {"mixed-port", LocalV2rayServer::freePorts(1)[0]},
            {"connection-test-url", web.url("/generate_204")},
            {"log-level",
             "warn"}}.dump());
        nlohmann::ordered_json profile = {{"outbounds", nlohmann::ordered_json::array()}};
        for (std::size_t i = 0; i < outbounds; ++i) {
            profile["outbounds"].push_back(server.vless("VLESS-" + std::to_string(i)));
        }
        std::ofstream(work + "/profile.json") << profile.dump();
        groups = core->watchGroups(false);
    }

    // Starts the core; "" or why not.
    std::string start() {
        tvcore::StartRequest request;
        request.set_configpath(dir.path().toStdString() + "/profile.json");
        const auto started = core->start(request);
        return started.corestate() == tvcore::STARTED ? std::string() : started.message();
    }
};

// Outbounds of the main group with a delay, and of those how many failed.
std::pair<std::size_t, std::size_t> measuredIn(const tvcore::OutboundGroupList& list) {
    std::size_t measured = 0;
    std::size_t failed = 0;
    if (list.items_size() > 0) {
        for (const auto& item : list.items(0).items()) {
            if (item.tag() != "auto" && item.urltestdelay() > 0) {
                ++measured;
                failed += item.urltestdelay() >= ProxyEngine::failedDelay ? 1 : 0;
            }
        }
    }
    return {measured, failed};
}

void BM_LatencyRound(benchmark::State& state) {
    const auto outbounds = static_cast<std::size_t>(state.range(0));
    const double targetSeconds = outbounds <= 1000 ? 10 : 60;
    for (auto _ : state) {
        Setup setup(outbounds);
        if (!setup.error.empty()) {
            state.SkipWithError(setup.error.c_str());
            return;
        }
        if (const auto error = setup.start(); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto begin = Clock::now();
        std::size_t measured = 0;
        std::size_t failed = 0;
        int updates = 0;
        while (measured < outbounds && Clock::now() - begin < std::chrono::seconds(120)) {
            if (auto list = setup.groups->next(std::chrono::milliseconds(100))) {
                ++updates;
                std::tie(measured, failed) = measuredIn(*list);
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        state.counters["failed"] = static_cast<double>(failed);
        state.counters["updates"] = updates;
        std::printf(
            "latency round, %zu outbounds: %zu measured (%zu failed) in %.2f s, %d group "
            "updates (target: all within %.0f s, %s)\n",
            outbounds, measured, failed, seconds, updates, targetSeconds,
            measured == outbounds && failed == 0 && seconds <= targetSeconds ? "met" : "NOT met");
        setup.core->stop();
    }
}

void BM_LatencyRoundUiTimers(benchmark::State& state) {
    if (!velqor::bench::RootViewBenchWindow::ensureApplication()) {
        state.SkipWithError("another kind of application came first");
        return;
    }
    const auto outbounds = static_cast<std::size_t>(state.range(0));
    constexpr int kTickMs = 10;
    for (auto _ : state) {
        Setup setup(outbounds);
        if (!setup.error.empty()) {
            state.SkipWithError(setup.error.c_str());
            return;
        }
        QObject ui;
        velqor::OutboundListModel model;
        std::atomic<std::size_t> measured{0};
        std::atomic<int> updates{0};
        std::atomic<bool> reading{true};
        // The stream's side: each list handed to the UI thread as the core
        // bridge does, by a queued call.
        std::thread reader([&] {
            while (reading) {
                auto list = setup.groups->next(std::chrono::milliseconds(50));
                if (!list || list->items_size() == 0) {
                    continue;
                }
                auto group = std::make_shared<tvcore::OutboundGroup>(list->items(0));
                const auto counted = measuredIn(*list).first;
                QMetaObject::invokeMethod(
                    &ui,
                    [&, group, counted] {
                        velqor::OutboundGroupSorter::sort(*group, velqor::ProxiesSort::delay);
                        model.setGroup(group);
                        ++updates;
                        measured = counted;
                    },
                    Qt::QueuedConnection);
            }
        });
        std::vector<double> lateness;
        QElapsedTimer clock;
        clock.start();
        qint64 due = kTickMs;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(kTickMs);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            lateness.push_back(static_cast<double>(std::max<qint64>(0, now - due)));
            due = now + kTickMs;
        });
        tick.start();
        if (const auto error = setup.start(); !error.empty()) {
            reading = false;
            reader.join();
            state.SkipWithError(error.c_str());
            return;
        }
        const auto begin = Clock::now();
        while (measured < outbounds && Clock::now() - begin < std::chrono::seconds(120)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        tick.stop();
        reading = false;
        reader.join();
        QCoreApplication::processEvents();
        std::sort(lateness.begin(), lateness.end());
        const double p99 = lateness.empty() ? 0 : lateness[lateness.size() * 99 / 100];
        const double worst = lateness.empty() ? 0 : lateness.back();
        state.counters["p99_ms"] = p99;
        state.counters["max_ms"] = worst;
        state.counters["updates"] = updates.load();
        std::printf(
            "UI timer lateness during a round of %zu outbounds: p99 %.0f ms, max %.0f ms "
            "over %zu ticks, %d group updates shown (target: p99 < 100 ms, %s)\n",
            outbounds, p99, worst, lateness.size(), updates.load(), p99 < 100 ? "met" : "NOT met");
        setup.core->stop();
    }
}

}  // namespace latencyround
}  // namespace

BENCHMARK(latencyround::BM_LatencyRound)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(latencyround::BM_LatencyRoundUiTimers)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
