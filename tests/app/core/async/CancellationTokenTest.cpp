#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <chrono>

#include "core/async/CancellationToken.h"
#include "core/async/Delay.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"

using namespace std::chrono_literals;
using velqor::CancellationToken;
using velqor::testing::FakeTimerScheduler;
using velqor::testing::runTask;

namespace {

// A poll loop of the kind the tunnel helper uses: up to 40 probes 200 ms apart.
QCoro::Task<int> pollLoop(CancellationToken token, FakeTimerScheduler* clock, int* probes) {
    for (int i = 0; i < 40; ++i) {
        if (!co_await velqor::delay(200ms, token, *clock)) {
            co_return *probes;
        }
        ++*probes;
    }
    co_return *probes;
}

}  // namespace

TEST(CancellationToken, ACancelledTokenStopsAWaitingLoop) {
    FakeTimerScheduler clock;
    CancellationToken token;
    int probes = 0;
    auto loop = pollLoop(token, &clock, &probes);

    clock.advance(600ms);
    EXPECT_EQ(probes, 3);
    clock.advance(100ms);
    token.cancel();  // in the middle of a wait: it ends at once
    EXPECT_EQ(runTask(std::move(loop)), 3);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(CancellationToken, AnUncancelledLoopRunsToItsEnd) {
    FakeTimerScheduler clock;
    CancellationToken token;
    int probes = 0;
    auto loop = pollLoop(token, &clock, &probes);
    clock.advance(40 * 200ms);
    EXPECT_EQ(runTask(std::move(loop)), 40);
}

TEST(CancellationToken, CallbacksRunOnceAndCanBeDropped) {
    CancellationToken token;
    int kept = 0;
    int dropped = 0;
    auto keep = token.onCancel([&] { ++kept; });
    {
        auto drop = token.onCancel([&] { ++dropped; });
    }
    token.cancel();
    token.cancel();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(token.isCancelled());

    int late = 0;
    auto after = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1) << "registering on a cancelled token runs at once";

    FakeTimerScheduler clock;
    EXPECT_FALSE(runTask(velqor::delay(10ms, token, clock)));
}
