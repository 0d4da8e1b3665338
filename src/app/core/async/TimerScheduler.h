#pragma once

#include <chrono>
#include <functional>

#include "core/async/Subscription.h"

namespace velqor {

// Runs a callback once after a delay, on the event loop of the calling
// thread. Code that waits for time takes a TimerScheduler so that tests can
// move time by hand (support/FakeTimerScheduler.h) instead of sleeping.
class TimerScheduler {
  public:
    virtual ~TimerScheduler() = default;

    // Destroying (or cancelling) the returned handle before the delay passes
    // means the callback never runs.
    [[nodiscard]] virtual Subscription schedule(std::chrono::milliseconds delay,
                                                std::function<void()> callback) = 0;

    // The wall-clock time that goes with this scheduler's delays: the
    // system clock, or in tests a clock that moves with the fake's time.
    virtual std::chrono::system_clock::time_point currentTime() const {
        return std::chrono::system_clock::now();
    }

    // The real one, on QTimer.
    static TimerScheduler& system();
};

}  // namespace velqor
