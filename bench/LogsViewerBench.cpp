#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "core/async/TimerScheduler.h"
#include "core/state/Holders.h"
#include "features/log/data/LogRepositoryProvider.h"
#include "features/log/notifier/LogsOverviewNotifierProvider.h"
#include "features/log/widget/LogListModel.h"

// The logs page under a busy core: the core sends its whole buffer (300
// records) with every record, the notifier throttles to one update per
// 250 ms, filters its copy by a text and refreshes the page's list model.

using namespace velqor;
using namespace std::chrono_literals;

namespace {

constexpr int kLogBuffer = 300;

QCoreApplication& benchApplication() {
    static int argc = 1;
    static char name[] = "velqor-bench";
    static char* argv[] = {name, nullptr};
    static auto* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    return *QCoreApplication::instance();
}

// Time that moves only when the benchmark says so.
class BenchClock : public TimerScheduler {
  public:
    Subscription schedule(std::chrono::milliseconds delay,
                          std::function<void()> callback) override {
        const auto key = std::make_pair(now_ + delay, next_++);
        pending_.emplace(key, std::move(callback));
        return Subscription([this, key] { pending_.erase(key); });
    }
    void advance(std::chrono::milliseconds by) {
        const auto target = now_ + by;
        while (!pending_.empty() && pending_.begin()->first.first <= target) {
            auto node = pending_.extract(pending_.begin());
            now_ = node.key().first;
            node.mapped()();
        }
        now_ = target;
    }

  private:
    std::chrono::milliseconds now_{0};
    unsigned long long next_ = 0;
    std::map<std::pair<std::chrono::milliseconds, unsigned long long>, std::function<void()>>
        pending_;
};

// The core's record number n: one in five mentions "dns".
LogEntity benchLogRecord(int n) {
    static const QString texts[] = {
        QStringLiteral("inbound/mixed[mixed-in]: inbound connection from 127.0.0.1:%1"),
        QStringLiteral("outbound/vless[proxy]: outbound connection to example.com:443 (%1)"),
        QStringLiteral("dns: exchanged A example.com. %1 IN A 93.184.216.34"),
        QStringLiteral("router: match[%1] => proxy"),
        QStringLiteral("connection: upload finished after %1 bytes"),
    };
    return LogEntity{static_cast<LogLevel>(1 + n % 4),
                     std::chrono::sys_time<std::chrono::microseconds>(std::chrono::seconds(n)),
                     QStringLiteral("+0000 2024-05-01 ") + texts[n % 5].arg(n)};
}

// The buffer after record `last`: the 300 records before it, oldest first.
std::vector<LogEntity> benchLogBuffer(int last) {
    std::vector<LogEntity> buffer;
    for (int n = std::max(0, last - kLogBuffer + 1); n <= last; ++n) {
        buffer.push_back(benchLogRecord(n));
    }
    return buffer;
}

class ScriptedLogRepository : public LogRepository {
  public:
    QCoro::Task<tl::expected<void, LogFailure>> init() override {
        co_return tl::expected<void, LogFailure>{};
    }
    LogSubscription watchLogs(Listener listener) override {
        listener_ = std::move(listener);
        return LogSubscription([this] { listener_ = {}; });
    }
    QCoro::Task<tl::expected<void, LogFailure>> clearLogs() override {
        co_return tl::expected<void, LogFailure>{};
    }
    void send(const LogsEvent& event) {
        if (listener_.onEvent) {
            listener_.onEvent(event);
        }
    }

  private:
    Listener listener_;
};

// One throttle window: `records` new records arrive, each with the whole
// buffer, then the window closes and the page is updated once (filtered
// copy and list model refresh included).
void BM_LogsThrottledUpdate(benchmark::State& state) {
    benchApplication();
    const int records = static_cast<int>(state.range(0));
    BenchClock clock;
    auto repository = std::make_shared<ScriptedLogRepository>();
    ProviderContainer container(
        {logRepositoryProvider.overrideWithValue(std::shared_ptr<LogRepository>(repository))}, {},
        &clock);
    auto page = container.subscribe(logsOverviewNotifierProvider);
    auto& notifier = container.notifier(logsOverviewNotifierProvider);
    while (!notifier.items() || notifier.loading()) {
        QCoreApplication::processEvents();
        repository->send(LogRepository::LogsEvent(benchLogBuffer(kLogBuffer)));
        clock.advance(250ms);
    }
    notifier.filterMessage(QStringLiteral("dns"));
    clock.advance(200ms);

    // The buffers, made before timing: each event carries its own copy.
    std::vector<LogRepository::LogsEvent> events;
    for (int n = 0; n < 64 * records; ++n) {
        events.emplace_back(benchLogBuffer(kLogBuffer + 1 + n));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < records; ++i) {
            repository->send(events[next++ % events.size()]);
        }
        clock.advance(250ms);
        benchmark::DoNotOptimize(notifier.items()->rowCount());
    }
    state.counters["shown"] = notifier.items()->rowCount();
}
BENCHMARK(BM_LogsThrottledUpdate)->Arg(1)->Arg(25)->Unit(benchmark::kMicrosecond);

// The list model alone taking the next filtered list: a few new rows in front,
// the oldest gone (rows inserted and removed in place).
void BM_LogListModelRefresh(benchmark::State& state) {
    const int step = static_cast<int>(state.range(0));
    std::vector<std::vector<LogEntity>> lists;
    for (int round = 0; round < 64; ++round) {
        auto buffer = benchLogBuffer(kLogBuffer + round * step);
        std::vector<LogEntity> shown;
        for (auto it = buffer.rbegin(); it != buffer.rend(); ++it) {
            if (it->message.contains(QLatin1String("dns"))) {
                shown.push_back(*it);
            }
        }
        lists.push_back(std::move(shown));
    }
    LogListModel model;
    std::size_t round = 0;
    for (auto _ : state) {
        // Wrapping round to the first list is an unrelated list: rows change in place.
        model.setEntries(lists[round++ % lists.size()]);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_LogListModelRefresh)->Arg(5)->Arg(25)->Unit(benchmark::kMicrosecond);

// The same with no text filter: all 300 rows.
void BM_LogListModelRefreshUnfiltered(benchmark::State& state) {
    std::vector<std::vector<LogEntity>> lists;
    for (int round = 0; round < 64; ++round) {
        auto buffer = benchLogBuffer(kLogBuffer + round * 5);
        lists.emplace_back(buffer.rbegin(), buffer.rend());
    }
    LogListModel model;
    std::size_t round = 0;
    for (auto _ : state) {
        model.setEntries(lists[round++ % lists.size()]);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_LogListModelRefreshUnfiltered)->Unit(benchmark::kMicrosecond);

}  // namespace
