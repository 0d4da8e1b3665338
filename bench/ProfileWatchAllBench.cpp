#include <benchmark/benchmark.h>
#include <pthread.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <vector>

#include "core/db/Db.h"
#include "features/profile/data/ProfileDao.h"
#include "features/profile/data/ProfileEntityMapper.h"

// The profile list's watched query on a large table: after one write to
// profile_entries, the time until watchAllProfiles has re-run on the database
// worker, mapped the rows to profile values there (only the changed ones;
// the others come from the previous run) and delivered the list on this
// thread. Reported per iteration (write, re-run with mapping, delivery);
// "rerunMs" is the part from the write's commit to the delivery;
// "workerCpuMs" and "uiCpuMs" are the CPU time the database worker and this
// (the UI) thread spent in one iteration, which a loaded machine does not
// inflate the way it does the wall-clock figures.
// Target: at most 20 ms at 5,000 rows, growing no faster than the row count.
namespace {

void ensureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "velqor-bench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // lives for the whole process
    }
}

velqor::ProfileEntriesCompanion sampleRow(int n) {
    using namespace velqor;
    const QString id =
        QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    UserOverride user;
    user.updateInterval = 12;
    RemoteProfileEntity profile{
        .id = id,
        .active = n == 0,
        .name = QStringLiteral("Subscription %1").arg(n),
        .url = QStringLiteral("https://sub.example.com/api/v1/client/subscribe?token=%1").arg(n),
        .lastUpdate = QDateTime::fromSecsSinceEpoch(1'700'000'000 + n * 37LL),
        .options = ProfileOptions{std::chrono::hours(12)},
        .subInfo = SubscriptionInfo{n * 1000LL, n * 3000LL, 100'000'000LL,
                                    QDateTime::fromSecsSinceEpoch(1'800'000'000 + n * 11LL),
                                    QStringLiteral("https://example.com"), std::nullopt},
        .populatedHeaders = nlohmann::ordered_json::parse(
            R"({"profile-title":"Subscription","profile-update-interval":"12",)"
            R"("subscription-userinfo":"upload=1; download=3; total=100000000; expire=1800000000"})"),
        .profileOverride = std::nullopt,
        .userOverride = user,
    };
    return ProfileEntityMapper::toInsertEntry(profile);
}

// The CPU time a thread has used so far, in nanoseconds.
double cpuNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

void ProfileWatchAllAfterOneWrite(benchmark::State& state) {
    using namespace velqor;
    ensureApplication();
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    auto db = std::make_shared<Db>(dir.filePath(QStringLiteral("db.sqlite")));
    bool filled = false;
    db->post(
        [rows](DbConnection& c) {
            return c.transaction([&]() -> tl::expected<void, DbError> {
                for (int n = 0; n < rows; ++n) {
                    if (auto inserted = c.insert(sampleRow(n)); !inserted) {
                        return tl::make_unexpected(inserted.error());
                    }
                }
                return {};
            });
        },
        [&filled](tl::expected<void, DbError> result) { filled = result.has_value(); });
    while (!filled) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    clockid_t workerClock = CLOCK_THREAD_CPUTIME_ID;
    bool clocked = false;
    db->post(
        [&workerClock](DbConnection&) -> tl::expected<void, DbError> {
            pthread_getcpuclockid(pthread_self(), &workerClock);
            return {};
        },
        [&clocked](tl::expected<void, DbError>) { clocked = true; });
    while (!clocked) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    ProfileDao dao(db);
    auto stream = dao.watchAllProfiles(ProfilesSort::lastUpdate, SortMode::descending);
    int deliveries = 0;
    qint64 deliveredAt = 0;
    size_t delivered = 0;
    QElapsedTimer clock;
    clock.start();
    auto subscription = stream->listen([&](const std::vector<ProfileEntity>& list) {
        deliveredAt = clock.nsecsElapsed();
        delivered = list.size();
        ++deliveries;
    });
    while (deliveries < 1) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    double rerunNs = 0;
    double workerNs = 0;
    double uiNs = 0;
    int round = 0;
    for (auto _ : state) {
        const double workerBefore = cpuNs(workerClock);
        const double uiBefore = cpuNs(CLOCK_THREAD_CPUTIME_ID);
        const int wanted = deliveries + 1;
        qint64 committedAt = 0;
        const QString name = QStringLiteral("Renamed %1").arg(++round);
        db->post(
            [name](DbConnection& c) {
                return c.execute(
                    QStringLiteral("UPDATE profile_entries SET name = ? WHERE rowid = 1"), {name});
            },
            [&](tl::expected<qint64, DbError>) { committedAt = clock.nsecsElapsed(); });
        while (deliveries < wanted) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        workerNs += cpuNs(workerClock) - workerBefore;
        uiNs += cpuNs(CLOCK_THREAD_CPUTIME_ID) - uiBefore;
        if (committedAt > 0) {
            rerunNs += static_cast<double>(deliveredAt - committedAt);
        }
        if (static_cast<int>(delivered) != rows) {
            state.SkipWithError("wrong row count");
            break;
        }
    }
    state.counters["rerunMs"] =
        benchmark::Counter(rerunNs / 1e6 / static_cast<double>(state.iterations()));
    state.counters["workerCpuMs"] =
        benchmark::Counter(workerNs / 1e6 / static_cast<double>(state.iterations()));
    state.counters["uiCpuMs"] =
        benchmark::Counter(uiNs / 1e6 / static_cast<double>(state.iterations()));
    state.SetComplexityN(rows);
}

}  // namespace

BENCHMARK(ProfileWatchAllAfterOneWrite)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
