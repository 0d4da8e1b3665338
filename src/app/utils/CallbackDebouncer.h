#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "utils/OneShotScheduler.h"

namespace velqor {

// Runs only the last action of a burst, one delay after that last call. A
// pending action is dropped when the debouncer is destroyed.
class CallbackDebouncer {
  public:
    // Without a scheduler the debouncer runs on Qt timers of its own.
    explicit CallbackDebouncer(std::chrono::milliseconds delay = std::chrono::milliseconds(200),
                               std::shared_ptr<OneShotScheduler> scheduler = nullptr);
    ~CallbackDebouncer();
    CallbackDebouncer(const CallbackDebouncer&) = delete;
    CallbackDebouncer& operator=(const CallbackDebouncer&) = delete;

    // Cancels the pending action, if any, and schedules `action`.
    void call(std::function<void()> action);

  private:
    std::chrono::milliseconds delay_;
    std::shared_ptr<OneShotScheduler> scheduler_;
    std::optional<OneShotScheduler::Handle> pending_;
};

}  // namespace velqor
