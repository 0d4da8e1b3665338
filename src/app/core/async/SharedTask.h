#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "core/async/SharedState.h"

namespace velqor {

// One in-flight result that any number of coroutines may await, at any time,
// as often as they like (a QCoro 0.8 task can be awaited only once). Each
// awaiter gets a copy of the value, or the task's exception rethrown.
//
//   SharedTask<Session> pending{provisionSession()};   // starts (tasks are eager)
//   auto a = co_await pending;                          // here ...
//   auto b = co_await pending;                          // ... and again: same result
//
// The work runs to its end even when every SharedTask copy is gone.
// A default-constructed SharedTask is empty (isValid() is false) and must not
// be awaited.
template <class T>
class SharedTask {
  public:
    using State = detail::SharedState<T>;

    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T> task) : state_(std::make_shared<State>()) {
        drive(std::move(task), state_);
    }
    explicit SharedTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

    static SharedTask fromException(std::exception_ptr error) {
        auto state = std::make_shared<State>();
        state->setException(std::move(error));
        return SharedTask(std::move(state));
    }
    template <class U = T>
    requires(!std::is_void_v<U>) static SharedTask fromValue(U value) {
        auto state = std::make_shared<State>();
        state->setValue(std::move(value));
        return SharedTask(std::move(state));
    }
    template <class U = T>
    requires std::is_void_v<U>
    static SharedTask done() {
        auto state = std::make_shared<State>();
        state->setValue({});
        return SharedTask(std::move(state));
    }

    bool isValid() const { return static_cast<bool>(state_); }
    bool isReady() const { return state_ && state_->isReady(); }

    // The finished result: the value, or the exception rethrown. Only when ready.
    T result() const { return state_->get(); }

    // Runs `callback` once the result is there (at once when it already is).
    void whenReady(std::function<void()> callback) const { state_->whenReady(std::move(callback)); }

    auto operator co_await() const noexcept {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->isReady(); }
            void await_suspend(std::coroutine_handle<> waiter) { state->addWaiter(waiter); }
            T await_resume() const { return state->get(); }
        };
        Q_ASSERT(state_);
        return Awaiter{state_};
    }

  private:
    static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->setValue({});
            } else {
                state->setValue(co_await task);
            }
        } catch (...) {
            state->setException(std::current_exception());
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace velqor
