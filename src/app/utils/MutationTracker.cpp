/*
 * Follows one pending result at a time. beginTracking numbers it, settle accepts only the outcome
 * carrying the latest number, and setState stores the new state, emits stateChanged and has react
 * queue the matching reaction on the event loop.
 */
#include "utils/MutationTracker.h"

#include <QMetaObject>

namespace velqor {

MutationTracker::MutationTracker(FailureReaction onFailure, SuccessReaction onSuccess,
                                 QObject* parent)
    : QObject(parent), onFailure_(std::move(onFailure)), onSuccess_(std::move(onSuccess)) {}

MutationTracker::FailureReaction MutationTracker::setOnFailure(FailureReaction reaction) {
    onFailure_ = std::move(reaction);
    react();
    return onFailure_;
}

quint64 MutationTracker::beginTracking() {
    ++generation_;
    // A result replaced while pending leaves the state as it is: still waiting.
    if (!waiting_) {
        waiting_ = true;
        setState(AsyncMutation::inProgress());
    }
    return generation_;
}

void MutationTracker::settle(quint64 generation, AsyncMutation outcome) {
    // With two results tracked as generations 1 and 2, the outcome of 1 is dropped here and
    // waiting_ stays true for 2.
    if (generation != generation_ || !waiting_) {
        return;  // a result that was replaced
    }
    waiting_ = false;
    setState(std::move(outcome));
}

void MutationTracker::setState(AsyncMutation state) {
    if (state == state_) {
        return;
    }
    state_ = std::move(state);
    emit stateChanged();
    react();
}

void MutationTracker::react() {
    if (const auto* fail = state_.failure()) {
        // Queued with this object as context, so the call is dropped if the tracker is destroyed
        // first. The error is captured by value because state_ may have changed by then.
        QMetaObject::invokeMethod(
            this,
            [this, error = fail->error] {
                // A copy: the reaction may replace itself.
                if (const auto reaction = onFailure_) {
                    reaction(error);
                }
            },
            Qt::QueuedConnection);
    } else if (state_.isSuccess()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (const auto reaction = onSuccess_) {
                    reaction();
                }
            },
            Qt::QueuedConnection);
    }
}

}  // namespace velqor
