#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <utility>

#include "utils/OneShotScheduler.h"

namespace velqor::testing {

// A one-shot scheduler on a hand-driven clock: nothing runs until `advance`.
class ManualOneShotScheduler : public OneShotScheduler {
  public:
    Handle schedule(std::chrono::milliseconds delay, std::function<void()> action) override {
        const Handle handle = next_++;
        pending_.emplace(handle, Entry{now_ + delay, std::move(action)});
        return handle;
    }
    void cancel(Handle handle) override { pending_.erase(handle); }

    // Moves the clock forward, running every action that falls due, in the
    // order of their due times (then of scheduling).
    void advance(std::chrono::milliseconds by) {
        const auto until = now_ + by;
        while (true) {
            auto due = pending_.end();
            for (auto it = pending_.begin(); it != pending_.end(); ++it) {
                if (it->second.at <= until &&
                    (due == pending_.end() || it->second.at < due->second.at)) {
                    due = it;
                }
            }
            if (due == pending_.end()) {
                break;
            }
            now_ = due->second.at;
            auto action = std::move(due->second.action);
            pending_.erase(due);
            action();
        }
        now_ = until;
    }

    std::chrono::milliseconds now() const { return now_; }
    std::size_t pendingCount() const { return pending_.size(); }

  private:
    struct Entry {
        std::chrono::milliseconds at;
        std::function<void()> action;
    };
    Handle next_ = 1;
    std::chrono::milliseconds now_{0};
    std::map<Handle, Entry> pending_;
};

}  // namespace velqor::testing
