#pragma once

#include <QtGlobal>
#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

namespace velqor::detail {

// One result (a value or an exception) that many parties wait for: the
// common core of SharedTask and Completer. Completing it resumes every
// waiting coroutine and runs every callback, synchronously, in the
// completing call. Only the first completion counts.
template <class T>
class SharedState {
  public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool isReady() const { return outcome_.index() != 0; }

    bool setValue(Stored value) {
        if (isReady()) {
            return false;
        }
        outcome_.template emplace<1>(std::move(value));
        fire();
        return true;
    }

    bool setException(std::exception_ptr error) {
        if (isReady()) {
            return false;
        }
        outcome_.template emplace<2>(std::move(error));
        fire();
        return true;
    }

    // The value (a copy) or the stored exception, rethrown. Only when ready.
    T get() const {
        Q_ASSERT(isReady());
        if (outcome_.index() == 2) {
            std::rethrow_exception(std::get<2>(outcome_));
        }
        if constexpr (!std::is_void_v<T>) {
            return std::get<1>(outcome_);
        }
    }

    void addWaiter(std::coroutine_handle<> waiter) { waiters_.push_back(waiter); }

    // Runs `callback` once the result is there (at once when it already is).
    void whenReady(std::function<void()> callback) {
        if (isReady()) {
            callback();
        } else {
            callbacks_.push_back(std::move(callback));
        }
    }

  private:
    void fire() {
        // Moved out first: a resumed waiter may drop the last reference to us.
        auto callbacks = std::move(callbacks_);
        auto waiters = std::move(waiters_);
        for (auto& callback : callbacks) {
            callback();
        }
        for (auto waiter : waiters) {
            waiter.resume();
        }
    }

    std::variant<std::monostate, Stored, std::exception_ptr> outcome_;
    std::vector<std::coroutine_handle<>> waiters_;
    std::vector<std::function<void()>> callbacks_;
};

}  // namespace velqor::detail
