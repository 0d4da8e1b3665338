/*
 * Checks how one asynchronous result is shared and how waiting for it is limited. Completers stand
 * for work whose end the test chooses, SharedTask lets several coroutines await the same outcome,
 * and withTimeout limits the wait without ending the work. Time comes from a fake scheduler moved
 * by advance(), so the limits need no real delay. runTask then takes the value or the exception
 * out of the task.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <chrono>
#include <stdexcept>

#include "core/async/Completer.h"
#include "core/async/SharedTask.h"
#include "core/async/TimeoutError.h"
#include "core/async/WithTimeout.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"

using namespace std::chrono_literals;
using velqor::Completer;
using velqor::SharedTask;
using velqor::testing::FakeTimerScheduler;
using velqor::testing::runTask;

namespace {

QCoro::Task<int> awaitCompleter(Completer<int> completer) {
    co_return co_await completer.future();
}

// The added one tells an awaiter's own result from the shared value: 41 in the source comes out as
// 42 here.
QCoro::Task<int> addOne(SharedTask<int> task) {
    co_return co_await task + 1;
}

}  // namespace

TEST(SharedTask, EveryAwaiterGetsTheOneResultEvenAfterItIsThere) {
    Completer<int> source;
    SharedTask<int> shared{awaitCompleter(source)};
    auto first = addOne(shared);
    auto second = addOne(shared);
    // Both awaiters start before the source has a value, so they cover the waiting path; the later
    // addOne covers the finished one.
    EXPECT_FALSE(shared.isReady());

    source.complete(41);
    EXPECT_TRUE(shared.isReady());
    EXPECT_EQ(runTask(std::move(first)), 42);
    EXPECT_EQ(runTask(std::move(second)), 42);
    // Awaiting once more after the end still works, and gives the same value.
    EXPECT_EQ(runTask(addOne(shared)), 42);
    EXPECT_EQ(runTask(shared), 41);
}

TEST(SharedTask, EveryAwaiterGetsTheExceptionRethrown) {
    Completer<int> source;
    SharedTask<int> shared{awaitCompleter(source)};
    auto first = addOne(shared);
    auto second = addOne(shared);
    source.completeError(std::runtime_error("boom"));
    EXPECT_THROW(runTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(runTask(std::move(second)), std::runtime_error);
    // The task itself still rethrows after two awaiters have received the exception, so delivery
    // does not use it up.
    EXPECT_THROW(shared.result(), std::runtime_error);
}

TEST(Completer, OnlyTheFirstCompletionCounts) {
    Completer<int> completer;
    EXPECT_TRUE(completer.complete(1));
    // A late completion is refused with false instead of replacing the value, so the future below
    // still gives 1.
    EXPECT_FALSE(completer.complete(2));
    EXPECT_FALSE(completer.completeError(std::runtime_error("late")));
    EXPECT_EQ(runTask(completer.future()), 1);

    Completer<void> done;
    auto waiting = done.future();
    EXPECT_FALSE(waiting.isReady());
    done.complete();
    EXPECT_NO_THROW(runTask(waiting));
}

TEST(WithTimeout, GivesTheValueWhenTheWorkEndsInTime) {
    FakeTimerScheduler clock;
    Completer<int> source;
    auto waiting = velqor::withTimeout(source.future(), 1000ms, clock);
    // One millisecond short of the limit, so the timer is still pending when the value arrives.
    clock.advance(999ms);
    source.complete(7);
    const auto result = runTask(std::move(waiting));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 7);
    EXPECT_EQ(clock.pendingCount(), 0u) << "the limit timer is cancelled";
}

TEST(WithTimeout, RethrowsAnErrorOfTheWorkWithinTheLimit) {
    FakeTimerScheduler clock;
    Completer<int> source;
    auto waiting = velqor::withTimeout(source.future(), 1000ms, clock);
    source.completeError(std::runtime_error("refused"));
    EXPECT_THROW(runTask(std::move(waiting)), std::runtime_error);
}

TEST(WithTimeout, StopsWaitingButTheSharedWorkGoesOnForOtherAwaiters) {
    FakeTimerScheduler clock;
    Completer<int> source;
    SharedTask<int> work{awaitCompleter(source)};

    auto limited = velqor::withTimeout(work, 1000ms, clock);
    auto patient = addOne(work);
    // Reaching the limit exactly, 1000 of 1000 ms, already counts as timed out.
    clock.advance(1000ms);

    const auto result = runTask(std::move(limited));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().limit(), 1000ms);
    EXPECT_FALSE(work.isReady()) << "the work was not cancelled";

    source.complete(9);
    // The awaiter without a limit is not disturbed by the other's timeout: 9 + 1 gives 10.
    EXPECT_EQ(runTask(std::move(patient)), 10);
    EXPECT_EQ(runTask(work), 9);
}

TEST(WithTimeout, VoidWorkAndAPlainTask) {
    FakeTimerScheduler clock;
    Completer<void> never;
    auto timedOut = velqor::withTimeout(never.future(), 5ms, clock);
    clock.advance(5ms);
    EXPECT_FALSE(runTask(std::move(timedOut)).has_value());

    Completer<int> source;
    // A plain Task is accepted too. The clock has already moved 5 ms for the first case, yet that
    // earlier advance does not time out this wait.
    auto plain = velqor::withTimeout(awaitCompleter(source), 5ms, clock);
    source.complete(3);
    EXPECT_EQ(runTask(std::move(plain)).value(), 3);
}
