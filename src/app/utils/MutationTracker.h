#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/async/SharedTask.h"
#include "core/error/AnyError.h"
#include "core/error/StackTrace.h"
#include "utils/AsyncMutation.h"

namespace velqor {

// The mutation state of one view: which user-triggered action it tracks, and
// the reactions to that action's outcome. The view's C++ side owns one for as
// long as the view lives (create it once, with the reactions to start with):
//
//   MutationTracker updating{[this](const AnyError& error) { showErrorToast(error); }};
//   updating.mutate(notifier->updateProfile(profile));
//
// `state` is idle until the first mutate, in progress while the tracked
// result is pending (also when it replaced one that had settled), then
// success or fail with the error and its stack trace. Only the most recently
// tracked result counts: one replaced while pending is ignored when it
// settles.
//
// A fail state calls the failure reaction, and a success state the success
// reaction, once, after the current pass of the event loop (the reaction set
// by then is the one called). Setting a failure reaction while the state is
// fail calls the new one once more.
//
// QML reads `state` ("idle", "inProgress", "fail", "success") and
// `inProgress`.
class MutationTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(bool inProgress READ isInProgress NOTIFY stateChanged)

  public:
    using FailureReaction = std::function<void(const AnyError& error)>;
    using SuccessReaction = std::function<void()>;

    explicit MutationTracker(FailureReaction onFailure = {}, SuccessReaction onSuccess = {},
                             QObject* parent = nullptr);

    const AsyncMutation& state() const { return state_; }
    QString stateName() const { return state_.name(); }
    bool isInProgress() const { return state_.isInProgress(); }

    // Tracks `pending` from now on, in place of any earlier result, and
    // returns it. A failure is what the result throws.
    template <class T>
    SharedTask<T> mutate(SharedTask<T> pending) {
        const quint64 generation = beginTracking();
        pending.whenReady([guard = QPointer<MutationTracker>(this), generation, pending] {
            if (!guard) {
                return;
            }
            try {
                pending.result();
            } catch (...) {
                const AnyError error = AnyError::fromCurrentException();
                guard->settle(generation, AsyncMutation::fail(error, StackTrace::of(error)));
                return;
            }
            guard->settle(generation, AsyncMutation::success());
        });
        return pending;
    }
    template <class T>
    SharedTask<T> mutate(QCoro::Task<T> pending) {
        return mutate(SharedTask<T>(std::move(pending)));
    }

    // Replaces the failure reaction and returns it.
    FailureReaction setOnFailure(FailureReaction reaction);

  signals:
    void stateChanged();

  private:
    quint64 beginTracking();
    void settle(quint64 generation, AsyncMutation outcome);
    void setState(AsyncMutation state);
    void react();

    AsyncMutation state_ = AsyncMutation::idle();
    quint64 generation_ = 0;
    bool waiting_ = false;
    FailureReaction onFailure_;
    SuccessReaction onSuccess_;
};

}  // namespace velqor
