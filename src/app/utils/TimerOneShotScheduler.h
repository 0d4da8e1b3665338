#pragma once

#include <map>

#include "core/async/Subscription.h"
#include "core/async/TimerScheduler.h"
#include "utils/OneShotScheduler.h"

namespace velqor {

// A OneShotScheduler on a TimerScheduler, so that a debouncer follows the
// same clock as the holder container (a hand-driven one in tests). The
// TimerScheduler must outlive it; pending actions are dropped with it.
class TimerOneShotScheduler : public OneShotScheduler {
  public:
    explicit TimerOneShotScheduler(TimerScheduler& timers) : timers_(timers) {}

    Handle schedule(std::chrono::milliseconds delay, std::function<void()> action) override;
    void cancel(Handle handle) override;

  private:
    TimerScheduler& timers_;
    Handle next_ = 0;
    std::map<Handle, Subscription> pending_;
};

}  // namespace velqor
