/*
 * Thins out the log's events. push() keeps the newest one and opens a timed window, closeWindow()
 * hands it to deliver(), and pause(), resume() and cancel() decide whether it goes out.
 */
#include "features/log/notifier/ThrottledLogStream.h"

#include <utility>

namespace velqor {

ThrottledLogStream::ThrottledLogStream(TimerScheduler& timers, std::chrono::milliseconds window,
                                       std::function<void(const Event& event)> onEvent)
    : timers_(timers), window_(window), onEvent_(std::move(onEvent)) {}

void ThrottledLogStream::listen(LogRepository& repository) {
    source_ = repository.watchLogs({[this](const Event& event) { push(event); }, [] {}});
}

void ThrottledLogStream::push(Event event) {
    if (cancelled_) {
        return;
    }
    // Replaces an older waiting event. With a 250 ms window, events at 0, 100 and 240 ms lead to
    // one delivery, at 250 ms, of the last.
    pending_ = std::move(event);
    if (paused_ || windowOpen_) {
        return;
    }
    windowOpen_ = true;
    windowTimer_ = timers_.schedule(window_, [this] { closeWindow(); });
}

void ThrottledLogStream::closeWindow() {
    windowOpen_ = false;
    windowTimer_ = Subscription();
    // While paused, the event stays in pending_ for resume() to deliver.
    if (!paused_) {
        deliver();
    }
}

void ThrottledLogStream::deliver() {
    if (!pending_ || cancelled_) {
        return;
    }
    const Event event = std::move(*pending_);
    // Emptied before the callback, so a call back into the stream cannot deliver the event twice.
    pending_.reset();
    onEvent_(event);
}

void ThrottledLogStream::pause() {
    paused_ = true;
}

void ThrottledLogStream::resume() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    // An open window delivers when it closes; otherwise what came meanwhile
    // is shown at once.
    if (!windowOpen_) {
        deliver();
    }
}

void ThrottledLogStream::dropPending() {
    pending_.reset();
}

void ThrottledLogStream::cancel() {
    // Never set back, so a cancelled stream cannot be used again.
    cancelled_ = true;
    pending_.reset();
    windowOpen_ = false;
    windowTimer_ = Subscription();
    source_.cancel();
}

}  // namespace velqor
