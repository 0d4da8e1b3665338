#include "utils/TimerOneShotScheduler.h"

#include <utility>

namespace velqor {

OneShotScheduler::Handle TimerOneShotScheduler::schedule(std::chrono::milliseconds delay,
                                                         std::function<void()> action) {
    const Handle handle = ++next_;
    pending_.emplace(handle, timers_.schedule(delay, [this, handle, action = std::move(action)] {
        // The handle is spent before the action runs: the action may schedule again.
        auto spent = pending_.extract(handle);
        action();
    }));
    return handle;
}

void TimerOneShotScheduler::cancel(Handle handle) {
    pending_.erase(handle);
}

}  // namespace velqor
