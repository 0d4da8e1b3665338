#pragma once

#include "core/async/TimerScheduler.h"

namespace velqor {

// TimerScheduler on single-shot QTimers of the calling thread.
class SystemTimerScheduler : public TimerScheduler {
  public:
    Subscription schedule(std::chrono::milliseconds delay, std::function<void()> callback) override;
};

}  // namespace velqor
