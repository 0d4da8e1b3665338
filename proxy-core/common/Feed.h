#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace velqor::proxycore {

// The queue behind one open stream: the engine pushes, the stream's handler
// thread sleeps until an item arrives (or, now and then, to check whether its
// call was cancelled) and takes items one by one.
template <typename T>
class Feed {
  public:
    void push(T item) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                return;
            }
            items_.push_back(std::move(item));
        }
        ready_.notify_all();
    }

    // Ends the feed: `next` gives nothing from now on.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            items_.clear();
        }
        ready_.notify_all();
    }

    bool closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    // The next item, or nothing when none arrived within `wait` or the feed
    // is closed.
    std::optional<T> next(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, wait, [this] { return closed_ || !items_.empty(); });
        if (closed_ || items_.empty()) {
            return std::nullopt;
        }
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace velqor::proxycore
