#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "core/async/RunOffThread.h"
#include "support/RunTask.h"

using velqor::runOffThread;
using velqor::testing::runTask;

namespace {

// Where the off-thread work ran, where the coroutine went on, and where the
// last copy of what the work captured was destroyed.
struct OffThreadTrace {
    Qt::HANDLE workThread = nullptr;
    Qt::HANDLE resumedThread = nullptr;
    Qt::HANDLE releasedThread = nullptr;
};

// Held by the work only; records the thread that drops it last.
struct OffThreadCapture {
    explicit OffThreadCapture(std::shared_ptr<OffThreadTrace> trace) : trace(std::move(trace)) {}
    ~OffThreadCapture() { trace->releasedThread = QThread::currentThreadId(); }
    std::shared_ptr<OffThreadTrace> trace;
};

QCoro::Task<int> offThreadAnswer(std::shared_ptr<OffThreadTrace> trace,
                                 std::shared_ptr<QSemaphore> gate) {
    auto work = [capture = std::make_shared<OffThreadCapture>(trace), gate] {
        capture->trace->workThread = QThread::currentThreadId();
        // Blocks until the awaiting thread's event loop releases it.
        gate->acquire();
        return 42;
    };
    const int answer = co_await runOffThread(std::move(work));
    trace->resumedThread = QThread::currentThreadId();
    co_return answer;
}

QCoro::Task<int> offThreadFailure() {
    auto work = []() -> int { throw std::runtime_error("disk gone"); };
    const int answer = co_await runOffThread(std::move(work));
    co_return answer;
}

}  // namespace

TEST(RunOffThreadTest, WorkRunsOnThePoolWhileTheLoopTurnsAndResultsComeBackHome) {
    auto trace = std::make_shared<OffThreadTrace>();
    auto gate = std::make_shared<QSemaphore>();
    // Only a turning event loop lets the blocked work finish.
    QTimer::singleShot(20, [gate] { gate->release(); });

    EXPECT_EQ(runTask(offThreadAnswer(trace, gate)), 42);

    const Qt::HANDLE home = QThread::currentThreadId();
    EXPECT_NE(trace->workThread, nullptr);
    EXPECT_NE(trace->workThread, home);
    EXPECT_EQ(trace->resumedThread, home);
    EXPECT_EQ(trace->releasedThread, home);
}

TEST(RunOffThreadTest, AnExceptionOfTheWorkIsThrownInTheCoroutine) {
    EXPECT_THROW(runTask(offThreadFailure()), std::runtime_error);
}
