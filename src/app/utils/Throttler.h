#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace velqor {

// Runs an action unless the previous run was at most one period ago
// (inclusive). The time of a run is taken right after the action returns
// (an action that starts asynchronous work is not waited for).
class Throttler {
  public:
    using Clock = std::function<std::chrono::microseconds()>;

    // `now` is a monotonic clock; the default reads std::chrono::steady_clock.
    explicit Throttler(std::chrono::microseconds period = std::chrono::seconds(1),
                       Clock now = steadyNow);

    void call(const std::function<void()>& action);

    static std::chrono::microseconds steadyNow();

  private:
    std::chrono::microseconds period_;
    Clock now_;
    std::optional<std::chrono::microseconds> lastRun_;
};

}  // namespace velqor
