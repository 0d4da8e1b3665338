#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "core/async/Completer.h"
#include "features/profile/notifier/PeriodicTaskScheduler.h"
#include "support/EventLoop.h"
#include "support/FakeTimerScheduler.h"
#include "support/PendingTask.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using std::chrono::seconds;
using RunState = PeriodicTaskScheduler::RunState;

// A task whose runs are recorded (fake time of their start) and which ends
// as the test tells it: at once, with an error, or when released.
struct ScriptedRuns {
    enum class Ending { at_once, raises, held };

    explicit ScriptedRuns(testing::FakeTimerScheduler& clock, Ending ending = Ending::at_once)
        : clock(clock), ending(ending) {}

    testing::FakeTimerScheduler& clock;
    Ending ending;
    std::vector<seconds> starts;
    std::vector<Completer<void>> held;

    PeriodicTaskScheduler::Task task() {
        return [this]() -> QCoro::Task<void> {
            starts.push_back(std::chrono::duration_cast<seconds>(clock.now()));
            if (ending == Ending::raises) {
                return failing();
            }
            if (ending == Ending::held) {
                held.emplace_back();
                return waitFor(held.back().future());
            }
            return done();
        };
    }

    static QCoro::Task<void> done() { co_return; }
    static QCoro::Task<void> failing() {
        throw std::runtime_error("run failed");
        co_return;
    }
    static QCoro::Task<void> waitFor(SharedTask<void> gate) { co_await gate; }
};

PeriodicTaskScheduler::Settings testSettings() {
    return {.name = QStringLiteral("test worker")};
}

// Moves the fake clock in one-second steps up to `until`, letting every
// started run settle in between.
void advanceTo(testing::FakeTimerScheduler& clock, seconds until) {
    while (clock.now() < until) {
        clock.advance(seconds(1));
        testing::drainEvents(1);
    }
}

TEST(PeriodicTaskScheduler, WaitsHalfTheLimitWithinTheSleepBounds) {
    const auto settings = testSettings();
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'000'000, Qt::UTC);
    struct Case {
        const char* name;
        RunState state;
        int elapsedSeconds;
        seconds wait;
    };
    for (const auto& c : {
             Case{"idle at the epoch: due now", RunState::idle, 1'000'000, seconds(0)},
             Case{"finished just now", RunState::finished, 0, seconds(450)},
             Case{"finished 899 s ago", RunState::finished, 899, seconds(450)},
             Case{"finished 900 s ago", RunState::finished, 900, seconds(0)},
             Case{"running for 10 s", RunState::running, 10, seconds(300)},
             Case{"running for 299 s", RunState::running, 299, seconds(300)},
             Case{"running for 300 s: abandoned", RunState::running, 300, seconds(0)},
             Case{"start in the future (clock set back)", RunState::finished, -60, seconds(450)},
         }) {
        PeriodicTaskScheduler::Status status;
        status.state = c.state;
        status.startedAt = c.state == RunState::idle ? status.startedAt : start;
        const QDateTime now = c.state == RunState::idle
                                  ? QDateTime::fromSecsSinceEpoch(c.elapsedSeconds, Qt::UTC)
                                  : start.addSecs(c.elapsedSeconds);
        EXPECT_EQ(PeriodicTaskScheduler::waitBeforeNextRun(settings, status, now), c.wait)
            << c.name;
    }
    // A long interval is bounded by the longest sleep.
    auto longOne = settings;
    longOne.interval = seconds(100'000);
    PeriodicTaskScheduler::Status finished{RunState::finished, start, {}};
    EXPECT_EQ(PeriodicTaskScheduler::waitBeforeNextRun(longOne, finished, start.addSecs(1)),
              seconds(10800));
}

TEST(PeriodicTaskScheduler, RunsAtOnceThenAboutEveryIntervalAfterAFinishedRun) {
    testing::FakeTimerScheduler clock;
    ScriptedRuns runs(clock);
    PeriodicTaskScheduler scheduler(testSettings(), runs.task(), clock);
    scheduler.start();
    testing::drainEvents(1);
    ASSERT_EQ(runs.starts, std::vector<seconds>{seconds(0)});
    EXPECT_EQ(scheduler.status().state, RunState::finished);

    advanceTo(clock, seconds(2000));
    // Looks after 450 s and 900 s; runs at 900, then at 1800.
    EXPECT_EQ(runs.starts, (std::vector<seconds>{seconds(0), seconds(900), seconds(1800)}));
}

TEST(PeriodicTaskScheduler, RetriesAboutTimeoutAfterAFailureAndAtOnceAfterAnAbandonedRun) {
    testing::FakeTimerScheduler clock;
    ScriptedRuns runs(clock, ScriptedRuns::Ending::raises);
    PeriodicTaskScheduler scheduler(testSettings(), runs.task(), clock);
    scheduler.start();
    testing::drainEvents(1);
    advanceTo(clock, seconds(400));
    // A failed run stays "running": the next one 300 s later.
    EXPECT_EQ(runs.starts, (std::vector<seconds>{seconds(0), seconds(300)}));
    EXPECT_EQ(scheduler.status().state, RunState::running);

    runs.ending = ScriptedRuns::Ending::held;
    advanceTo(clock, seconds(1250));
    // Held runs are abandoned after 300 s and a new one starts at once, the
    // held ones never interrupted.
    EXPECT_EQ(runs.starts, (std::vector<seconds>{seconds(0), seconds(300), seconds(600),
                                                 seconds(900), seconds(1200)}));
    EXPECT_EQ(runs.held.size(), 3u);
    // A late end of an abandoned run does not mark the newer one finished.
    runs.held.front().complete();
    testing::drainEvents(1);
    EXPECT_EQ(scheduler.status().state, RunState::running);
    runs.held.back().complete();
    testing::drainEvents(1);
    EXPECT_EQ(scheduler.status().state, RunState::finished);
}

TEST(PeriodicTaskScheduler, RunNowIsIgnoredWhileARecentRunRunsAndWorksUnstarted) {
    testing::FakeTimerScheduler clock;
    ScriptedRuns runs(clock, ScriptedRuns::Ending::held);
    PeriodicTaskScheduler scheduler(testSettings(), runs.task(), clock);
    EXPECT_FALSE(scheduler.isStarted());

    // Not started: a run on request.
    testing::PendingTask<void> first(scheduler.runNow());
    ASSERT_EQ(runs.starts.size(), 1u);
    EXPECT_FALSE(first.done());

    // 120 s into that run: ignored, and completes at once.
    clock.advance(seconds(120));
    testing::PendingTask<void> ignored(scheduler.runNow());
    EXPECT_TRUE(ignored.done());
    EXPECT_EQ(runs.starts.size(), 1u);

    // The run ends: the request completes, and a new request runs again.
    runs.held.back().complete();
    testing::drainEvents(1);
    EXPECT_TRUE(first.done());
    EXPECT_EQ(scheduler.status().state, RunState::finished);
    runs.ending = ScriptedRuns::Ending::at_once;
    testing::runTask(scheduler.runNow());
    EXPECT_EQ(runs.starts.size(), 2u);

    // Nothing runs on its own while not started.
    clock.advance(seconds(5000));
    testing::drainEvents(1);
    EXPECT_EQ(runs.starts.size(), 2u);
}

TEST(PeriodicTaskScheduler, StopEndsTheLoopWithoutInterruptingARun) {
    testing::FakeTimerScheduler clock;
    ScriptedRuns runs(clock, ScriptedRuns::Ending::held);
    auto scheduler = std::make_unique<PeriodicTaskScheduler>(testSettings(), runs.task(), clock);
    scheduler->start();
    testing::drainEvents(1);
    ASSERT_EQ(runs.starts.size(), 1u);

    const auto ended = scheduler->stop();
    EXPECT_TRUE(ended.isReady());
    EXPECT_FALSE(scheduler->isStarted());
    scheduler->start();
    scheduler.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(seconds(5000));
    EXPECT_EQ(runs.starts.size(), 1u);
    // The run goes on; ending it later is harmless.
    runs.held.back().complete();
    testing::drainEvents(1);
}

}  // namespace
}  // namespace velqor
