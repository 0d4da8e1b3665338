/*
 * Runs single start-up steps on a fake clock and checks what they log, give back and throw. One
 * kind of step passes its exception on to whoever awaits it; the tolerant kind logs it, gives an
 * empty result and stops waiting after 1000ms. The runner's timers and clock both come from one
 * fake scheduler, so the durations in the messages are exact. Where timing matters, a test starts
 * the step, moves the time, completes the step and only then runs the task to its end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "bootstrap/BootstrapStepRunner.h"
#include "core/async/Completer.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

using namespace velqor;
using namespace std::chrono_literals;
using velqor::testing::runTask;

namespace {

const QString kBootstrap = QStringLiteral("bootstrap");

struct RunnerFixture {
    // Must stay declared before the runner, which is built from it: members are initialised in
    // declaration order.
    velqor::testing::FakeTimerScheduler scheduler;
    BootstrapStepRunner runner{scheduler, [this] { return scheduler.now(); }};
};

// The completer is taken by value, so the suspended coroutine holds its own copy; completing the
// test's copy still wakes it.
QCoro::Task<int> valueAfter(Completer<int> completer) {
    co_return co_await completer.future();
}

}  // namespace

TEST(BootstrapStepRunner, LogsAroundASucceedingStepAndGivesItsValue) {
    velqor::testing::ScopedLogRecorder log;
    RunnerFixture f;
    Completer<int> done;
    auto task = f.runner.init<int>("app info", [done] { return valueAfter(done); });
    f.scheduler.advance(42ms);
    done.complete(7);
    EXPECT_EQ(runTask(std::move(task)), 7);
    ASSERT_EQ(log.messages(kBootstrap),
              QStringList({"initializing [app info]", "[app info] initialized in 42ms"}));
    EXPECT_EQ(log.records().at(0).level, LoggerLevel::info);
    EXPECT_EQ(log.records().at(1).level, LoggerLevel::debug);
}

TEST(BootstrapStepRunner, MandatoryFailureIsLoggedWithItsErrorAndThrownOn) {
    velqor::testing::ScopedLogRecorder log;
    RunnerFixture f;
    // The unreachable co_return makes this lambda a coroutine, so the exception is kept in the
    // task instead of escaping from the call itself.
    auto task = f.runner.init<void>("preferences", []() -> QCoro::Task<void> {
        throw std::runtime_error("store broken");
        co_return;
    });
    EXPECT_THROW(runTask(std::move(task)), std::runtime_error);
    const auto* line = log.find(kBootstrap, "[preferences] error initializing");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->level, LoggerLevel::error);
    ASSERT_TRUE(line->error.has_value());
    EXPECT_EQ(line->error->text, "store broken");
    // The start line and the error line; a failed step logs no "initialized in" line.
    EXPECT_EQ(log.messages(kBootstrap).size(), 2);
}

TEST(BootstrapStepRunner, ANeverFinishingTolerantStepGivesUpAfterExactly1000ms) {
    velqor::testing::ScopedLogRecorder log;
    RunnerFixture f;
    Completer<int> never;
    auto task = f.runner.safeInit<int>("active profile", [never] { return valueAfter(never); });
    // One millisecond short of the limit, only the start line may be there.
    f.scheduler.advance(999ms);
    velqor::testing::drainEvents();
    EXPECT_EQ(log.messages(kBootstrap), QStringList({"initializing [active profile]"}));
    f.scheduler.advance(1ms);
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
    const auto* line =
        log.find(kBootstrap, "[active profile] not ready after 1000ms, continuing without waiting");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->level, LoggerLevel::warning);
    EXPECT_TRUE(line->error.has_value());

    // The step goes on running: its later end is not observed and not logged.
    never.complete(1);
    velqor::testing::drainEvents();
    EXPECT_EQ(log.messages(kBootstrap).size(), 2);
}

TEST(BootstrapStepRunner, TolerantFailureIsLoggedAndSwallowed) {
    velqor::testing::ScopedLogRecorder log;
    RunnerFixture f;
    auto task = f.runner.safeInit<void>("system tray", []() -> QCoro::Task<void> {
        throw std::runtime_error("no tray");
        co_return;
    });
    // A void step has no value to leave out, so its result is a flag, false on failure.
    EXPECT_FALSE(runTask(std::move(task)));
    EXPECT_NE(log.find(kBootstrap, "[system tray] error initializing"), nullptr);
}

TEST(BootstrapStepRunner, TolerantStepWithinTheLimitGivesItsValue) {
    velqor::testing::ScopedLogRecorder log;
    RunnerFixture f;
    Completer<int> done;
    auto task = f.runner.safeInit<int>("active profile", [done] { return valueAfter(done); });
    f.scheduler.advance(500ms);
    done.complete(3);
    EXPECT_EQ(runTask(std::move(task)), 3);
    EXPECT_NE(log.find(kBootstrap, "[active profile] initialized in 500ms"), nullptr);
    // A step that ends in time must leave no timer behind for its limit.
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}
