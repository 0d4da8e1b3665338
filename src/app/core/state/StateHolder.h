#pragma once

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "core/error/AnyError.h"
#include "core/state/DescribeValue.h"
#include "core/state/NotifierBase.h"

namespace velqor {

// A notifier with a state of type S. Base of Notifier<T> (S = T) and of the
// asynchronous notifiers (S = AsyncValue<T>); see Holders.h.
//
// `Base` is the QObject layer under it: NotifierBase, or a subclass of it
// that gives a family of notifiers shared Q_PROPERTYs (a template cannot
// declare them itself).
template <class S, class Base = NotifierBase>
class StateHolder : public Base {
    static_assert(std::is_base_of_v<NotifierBase, Base>, "Base must derive from NotifierBase");

  public:
    using State = S;

    // The current state. For a plain holder whose build threw, rethrows that error.
    const S& state() const {
        if (error_) {
            std::rethrow_exception(error_);
        }
        if (!state_) {
            throw std::logic_error("the holder has not been built");
        }
        return *state_;
    }

  protected:
    // Sets the state. Watchers rebuild, listeners and observers are told,
    // and stateChanged is emitted, unless the new state equals the old one
    // (for types with ==). Inside a build the change is told once, after it.
    void setState(S next) {
        S merged = merge(std::move(next));
        if (inBuild_ || !this->isMounted()) {
            state_ = std::move(merged);
            error_ = nullptr;
            return;
        }
        auto previous = std::move(state_);
        const auto previousError = std::exchange(error_, nullptr);
        state_ = std::move(merged);
        if (changed(previous, previousError)) {
            tell(previous, previousError);
        }
        this->settle();
    }

    // A plain holder's build failed: readers get `error` rethrown.
    void setBuildError(std::exception_ptr error) { error_ = std::move(error); }

    // The state without rethrowing a build error; empty before the first build.
    const std::optional<S>& currentState() const { return state_; }

    // Turns a state about to be set into the one kept (asynchronous holders
    // keep their last data here).
    virtual S merge(S next) const { return next; }

    // Builds the state: runs the declaration's build and calls setState.
    virtual void performBuild() = 0;

    // Whether going from `before` to `after` replaces the value that holders
    // awaiting this one wait for (see Ref::watchFuture). Either may be null
    // (no state, or a build error).
    virtual bool startsNewValue(const S* before, const S* after) const { return true; }

  private:
    void runBuild() final {
        snapshot_ = Snapshot{state_, error_};
        inBuild_ = true;
        try {
            performBuild();
        } catch (...) {
            error_ = std::current_exception();
        }
        inBuild_ = false;
    }

    void finishBuild(bool announce) final {
        auto snapshot = std::move(snapshot_);
        snapshot_.reset();
        if (announce && snapshot && changed(snapshot->state, snapshot->error)) {
            tell(snapshot->state, snapshot->error);
        }
    }

    QString describeState() const final {
        if (error_) {
            return QStringLiteral("Error(%1)").arg(AnyError::fromException(error_).text);
        }
        return state_ ? describeValue(*state_) : QStringLiteral("null");
    }

    bool changed(const std::optional<S>& previous, const std::exception_ptr& previousError) const {
        if (previousError || error_) {
            return previousError != error_;
        }
        if (!previous || !state_) {
            return previous.has_value() != state_.has_value();
        }
        if constexpr (std::equality_comparable<S>) {
            return !(*previous == *state_);
        } else {
            return true;
        }
    }

    void tell(const std::optional<S>& previous, const std::exception_ptr& previousError) {
        const S* before = previous && !previousError ? &*previous : nullptr;
        const S* after = state_ && !error_ ? &*state_ : nullptr;
        this->notifyChange(
            before, after, startsNewValue(before, after),
            [&] {
                if (previousError) {
                    return QStringLiteral("Error(%1)")
                        .arg(AnyError::fromException(previousError).text);
                }
                return previous ? describeValue(*previous) : QStringLiteral("null");
            },
            [this] { return describeState(); });
    }

    struct Snapshot {
        std::optional<S> state;
        std::exception_ptr error;
    };

    std::optional<S> state_;
    std::exception_ptr error_;
    std::optional<Snapshot> snapshot_;
    bool inBuild_ = false;
};

}  // namespace velqor
