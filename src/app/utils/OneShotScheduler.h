#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace velqor {

// Runs an action once after a delay, on the event loop of the calling thread.
// Tests use a hand-driven one instead of real time.
class OneShotScheduler {
  public:
    using Handle = std::uint64_t;

    virtual ~OneShotScheduler() = default;

    // Schedules `action` to run once after `delay`; the handle cancels it.
    virtual Handle schedule(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    // Cancels a pending action; a handle that already ran or was cancelled is ignored.
    virtual void cancel(Handle handle) = 0;
};

}  // namespace velqor
