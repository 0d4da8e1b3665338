#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <utility>

#include "core/async/TimerScheduler.h"

namespace velqor::testing {

// A TimerScheduler whose time moves only when the test calls advance().
// Header-only: for app tests (it implements libApp's interface).
class FakeTimerScheduler : public TimerScheduler {
  public:
    using ms = std::chrono::milliseconds;

    ~FakeTimerScheduler() override { *alive_ = false; }

    Subscription schedule(ms delay, std::function<void()> callback) override {
        const auto key = std::make_pair(now_ + delay, nextSeq_++);
        pending_.emplace(key, std::move(callback));
        return Subscription([this, key, alive = alive_] {
            if (*alive) {
                pending_.erase(key);
            }
        });
    }

    // Moves time forward by `by`, running every callback that falls due, in
    // time order (callbacks may schedule more).
    void advance(ms by = ms(0)) {
        const auto target = now_ + by;
        while (!pending_.empty() && pending_.begin()->first.first <= target) {
            auto node = pending_.extract(pending_.begin());
            now_ = node.key().first;
            node.mapped()();
        }
        now_ = target;
    }

    ms now() const { return now_; }
    // The wall clock of the code under test: the real time when the fake
    // was made, moved on by every advance().
    std::chrono::system_clock::time_point currentTime() const override { return start_ + now_; }
    std::size_t pendingCount() const { return pending_.size(); }

  private:
    std::chrono::system_clock::time_point start_ =
        std::chrono::floor<ms>(std::chrono::system_clock::now());
    ms now_{0};
    quint64 nextSeq_ = 0;
    std::map<std::pair<ms, quint64>, std::function<void()>> pending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velqor::testing
