/*
 * Limits how often an action runs by comparing the clock with the time stored after the last
 * completed run.
 */
#include "utils/Throttler.h"

namespace velqor {

Throttler::Throttler(std::chrono::microseconds period, Clock now)
    : period_(period), now_(std::move(now)) {}

void Throttler::call(const std::function<void()>& action) {
    // The first call always passes because lastRun_ is empty; an action that throws leaves
    // lastRun_ as it was.
    if (lastRun_ && now_() - *lastRun_ <= period_) {
        return;
    }
    action();
    lastRun_ = now_();
}

std::chrono::microseconds Throttler::steadyNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace velqor
