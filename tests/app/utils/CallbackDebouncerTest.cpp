/*
 * Tests CallbackDebouncer on a clock moved by hand, and QtOneShotScheduler on the real event loop.
 * The debouncer shares its scheduler with the test, which moves time forward with advance and
 * looks at what is still pending. No test has to sleep, and limits can be checked to the
 * millisecond.
 */
#include <gtest/gtest.h>

#include "support/EventLoop.h"
#include "support/ManualOneShotScheduler.h"
#include "utils/CallbackDebouncer.h"
#include "utils/QtOneShotScheduler.h"

namespace velqor {
namespace {

using std::chrono::milliseconds;
using testing::ManualOneShotScheduler;

TEST(CallbackDebouncer, RunsOnlyTheLastOfABurstAfterTheDelay) {
    auto scheduler = std::make_shared<ManualOneShotScheduler>();
    CallbackDebouncer debouncer(milliseconds(200), scheduler);
    std::vector<int> runs;

    // Three calls within 100 ms.
    debouncer.call([&] { runs.push_back(1); });
    scheduler->advance(milliseconds(50));
    debouncer.call([&] { runs.push_back(2); });
    scheduler->advance(milliseconds(50));
    debouncer.call([&] { runs.push_back(3); });

    // The calls came at 0, 50 and 100 ms, so the last is due at 300. This step stops at 299; a
    // delay counted from the first call would have fired at 200.
    scheduler->advance(milliseconds(199));
    EXPECT_TRUE(runs.empty());
    scheduler->advance(milliseconds(1));
    EXPECT_EQ(runs, std::vector<int>{3});
    // Shows that the two replaced calls do not run late.
    scheduler->advance(milliseconds(1000));
    EXPECT_EQ(runs, std::vector<int>{3});

    // A later call after the burst runs on its own.
    debouncer.call([&] { runs.push_back(4); });
    scheduler->advance(milliseconds(200));
    EXPECT_EQ(runs, (std::vector<int>{3, 4}));
}

TEST(CallbackDebouncer, ActionMayCallAgainAndDestructionDropsPending) {
    auto scheduler = std::make_shared<ManualOneShotScheduler>();
    int runs = 0;
    {
        CallbackDebouncer debouncer(milliseconds(200), scheduler);
        // The action calls the debouncer that is running it, so the new call must not be lost or
        // cleared when the action returns.
        debouncer.call([&] {
            ++runs;
            debouncer.call([&] { ++runs; });
        });
        scheduler->advance(milliseconds(200));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(scheduler->pendingCount(), 1u);
    }
    // The destructor has to cancel the pending call: the action captures the debouncer by
    // reference and would otherwise run after it is gone.
    EXPECT_EQ(scheduler->pendingCount(), 0u);
    scheduler->advance(milliseconds(1000));
    EXPECT_EQ(runs, 1);
}

TEST(QtOneShotScheduler, RunsOnTheEventLoopUnlessCancelled) {
    QtOneShotScheduler scheduler;
    std::vector<int> runs;
    const auto cancelled = scheduler.schedule(milliseconds(0), [&] { runs.push_back(1); });
    scheduler.schedule(milliseconds(0), [&] { runs.push_back(2); });
    scheduler.schedule(milliseconds(0), [&] { runs.push_back(3); });
    scheduler.cancel(cancelled);
    // Even a zero delay must not run the action inside schedule; it waits for the event loop.
    EXPECT_TRUE(runs.empty());
    ASSERT_TRUE(velqor::testing::processEventsUntil([&] { return runs.size() >= 2; }));
    EXPECT_EQ(runs, (std::vector<int>{2, 3}));
    scheduler.cancel(cancelled);  // already gone: ignored
}

}  // namespace
}  // namespace velqor
