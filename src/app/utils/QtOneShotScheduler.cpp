/*
 * Gives each pending action a single-shot QTimer, owned by timers_ under the action's handle.
 * Firing and cancelling both remove the entry, and destroying the map deletes the timers still in
 * it.
 */
#include "utils/QtOneShotScheduler.h"

#include <QTimer>

namespace velqor {

QtOneShotScheduler::QtOneShotScheduler() = default;

QtOneShotScheduler::~QtOneShotScheduler() = default;

OneShotScheduler::Handle QtOneShotScheduler::schedule(std::chrono::milliseconds delay,
                                                      std::function<void()> action) {
    // Counts up from 1, so a stale handle does not match a later action.
    const Handle handle = next_++;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                     [this, handle, action = std::move(action)]() {
                         // Forget the timer first (deleted later: it is the
                         // sender), so the action may schedule or cancel freely.
                         auto it = timers_.find(handle);
                         if (it == timers_.end()) {
                             return;
                         }
                         // release() keeps the erase below from deleting the timer while its
                         // timeout signal is still being delivered.
                         it->second.release()->deleteLater();
                         timers_.erase(it);
                         action();
                     });
    timer->start(delay);
    timers_.emplace(handle, std::move(timer));
    return handle;
}

void QtOneShotScheduler::cancel(Handle handle) {
    // Erasing deletes the timer, which stops it; an unknown handle erases nothing.
    timers_.erase(handle);
}

}  // namespace velqor
