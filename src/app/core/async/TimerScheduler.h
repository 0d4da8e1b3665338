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

    // The real one, on QTimer.
    static TimerScheduler& system();
};

}  // namespace velqor
