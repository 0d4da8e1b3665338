/*
 * Owns one cancel callback and runs it at most once; moving hands the callback over, so a single
 * object answers for it.
 */
#pragma once

#include <functional>
#include <utility>

namespace velqor {

// Ends a log subscription when cancelled or destroyed, whichever comes first.
class LogSubscription {
  public:
    LogSubscription() = default;
    explicit LogSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~LogSubscription() { cancel(); }

    LogSubscription(LogSubscription&& other) noexcept : cancel_(std::move(other.cancel_)) {
        // A moved-from std::function may still hold its target, so it is emptied to keep `other`
        // from cancelling too.
        other.cancel_ = nullptr;
    }
    LogSubscription& operator=(LogSubscription&& other) noexcept {
        if (this != &other) {
            // The subscription held so far ends before the new one is taken over.
            cancel();
            cancel_ = std::move(other.cancel_);
            other.cancel_ = nullptr;
        }
        return *this;
    }
    LogSubscription(const LogSubscription&) = delete;
    LogSubscription& operator=(const LogSubscription&) = delete;

    void cancel() {
        // Emptied before the call, so a callback that cancels again finds nothing to run.
        if (auto cancel = std::exchange(cancel_, nullptr)) {
            cancel();
        }
    }

  private:
    std::function<void()> cancel_;
};

}  // namespace velqor
