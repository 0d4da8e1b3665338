#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "core/async/Subscription.h"
#include "core/async/TimerScheduler.h"
#include "features/log/data/LogRepository.h"
#include "tavrincore/LogSubscription.h"

namespace velqor {

// A subscription to the core's log that passes on at most one event per
// window: the first event after a quiet spell opens a window, and when it
// closes the newest event received in it is passed on. Every event is the
// whole buffer, so only the newest one matters and the view always ends on
// the newest list.
//
// Paused, it passes nothing on and keeps only the newest event, which it
// passes on when resumed. Cancelled (or destroyed), it ends the source and
// drops what it held.
class ThrottledLogStream {
  public:
    using Event = LogRepository::LogsEvent;

    ThrottledLogStream(TimerScheduler& timers, std::chrono::milliseconds window,
                       std::function<void(const Event& event)> onEvent);
    ThrottledLogStream(const ThrottledLogStream&) = delete;
    ThrottledLogStream& operator=(const ThrottledLogStream&) = delete;

    // Subscribes to `repository`'s log through this throttle.
    void listen(LogRepository& repository);

    // Takes one event of the source.
    void push(Event event);

    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Forgets the event waiting for its window to close (the buffer it
    // holds was just emptied).
    void dropPending();
    void cancel();

  private:
    void closeWindow();
    void deliver();

    TimerScheduler& timers_;
    std::chrono::milliseconds window_;
    std::function<void(const Event&)> onEvent_;
    LogSubscription source_;
    Subscription windowTimer_;
    std::optional<Event> pending_;
    bool windowOpen_ = false;
    bool paused_ = false;
    bool cancelled_ = false;
};

}  // namespace velqor
