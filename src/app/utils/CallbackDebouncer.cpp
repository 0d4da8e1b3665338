/*
 * Holds at most one scheduled action: each call cancels the handle kept in pending_ and stores the
 * new one.
 */
#include "utils/CallbackDebouncer.h"

#include "utils/QtOneShotScheduler.h"

namespace velqor {

CallbackDebouncer::CallbackDebouncer(std::chrono::milliseconds delay,
                                     std::shared_ptr<OneShotScheduler> scheduler)
    : delay_(delay),
      scheduler_(scheduler ? std::move(scheduler) : std::make_shared<QtOneShotScheduler>()) {}

CallbackDebouncer::~CallbackDebouncer() {
    if (pending_) {
        scheduler_->cancel(*pending_);
    }
}

void CallbackDebouncer::call(std::function<void()> action) {
    if (pending_) {
        scheduler_->cancel(*pending_);
    }
    pending_ = scheduler_->schedule(delay_, [this, action = std::move(action)]() {
        // Cleared before the action runs, so that an action which uses call() again keeps the
        // handle it has just stored.
        pending_.reset();
        action();
    });
}

}  // namespace velqor
