#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

#include "core/async/Completer.h"
#include "core/async/Result.h"
#include "core/async/SharedTask.h"
#include "core/async/TimeoutError.h"
#include "core/async/TimerScheduler.h"

namespace velqor {

// Waits for `task` at most `limit`. The work is NOT cancelled when the limit
// passes: it goes on running unobserved, and a SharedTask still hands its
// later result to every other awaiter. Gives the task's value, or
// TimeoutError as the failure; an exception of the task within the limit is
// rethrown. An exception that comes after the limit is dropped (nobody waits
// for it any more).
//
//   auto result = co_await withTimeout(step(), std::chrono::milliseconds(1000));
//   if (!result) { /* result.error().limit() passed; step() keeps running */ }
//
// `scheduler` must outlive the wait (the system one, or a test fake).
template <class T>
QCoro::Task<Result<T, TimeoutError>> withTimeout(
    SharedTask<T> task, std::chrono::milliseconds limit,
    TimerScheduler& scheduler = TimerScheduler::system()) {
    if (!task.isReady()) {
        Completer<void> wake;
        auto timer = scheduler.schedule(limit, [wake] { wake.complete(); });
        task.whenReady([wake] { wake.complete(); });
        co_await wake.future();
        if (!task.isReady()) {
            co_return tl::unexpected(TimeoutError(limit));
        }
    }
    if constexpr (std::is_void_v<T>) {
        co_await task;
        co_return Result<void, TimeoutError>();
    } else {
        co_return Result<T, TimeoutError>(co_await task);
    }
}

template <class T>
QCoro::Task<Result<T, TimeoutError>> withTimeout(
    QCoro::Task<T> task, std::chrono::milliseconds limit,
    TimerScheduler& scheduler = TimerScheduler::system()) {
    return withTimeout(SharedTask<T>(std::move(task)), limit, scheduler);
}

}  // namespace velqor
