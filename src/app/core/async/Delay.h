#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

#include "core/async/CancellationToken.h"
#include "core/async/Completer.h"
#include "core/async/TimerScheduler.h"

namespace velqor {

// Waits `duration`, or less when `token` is cancelled first. Gives true when
// the whole duration passed, false when cancelled (also when it already was).
//
//   for (int i = 0; i < 40 && co_await delay(200ms, token); ++i) { ...poll... }
//
// `scheduler` must outlive the wait.
inline QCoro::Task<bool> delay(std::chrono::milliseconds duration, CancellationToken token,
                               TimerScheduler& scheduler = TimerScheduler::system()) {
    if (token.isCancelled()) {
        co_return false;
    }
    Completer<bool> done;
    auto timer = scheduler.schedule(duration, [done] { done.complete(true); });
    auto cancelled = token.onCancel([done] { done.complete(false); });
    co_return co_await done.future();
}

}  // namespace velqor
