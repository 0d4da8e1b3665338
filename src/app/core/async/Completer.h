#pragma once

#include <memory>

#include "core/async/SharedTask.h"

namespace velqor {

// A result made by hand: whoever holds the completer completes it once (later
// completions are ignored and return false); everyone awaits future().
// Copies share the same result. A completer that is never completed leaves
// its awaiters waiting for ever.
template <class T>
class Completer {
  public:
    using State = detail::SharedState<T>;

    Completer() : state_(std::make_shared<State>()) {}

    template <class U = T>
    requires(!std::is_void_v<U>) bool complete(U value) const {
        auto keep = state_;
        return keep->setValue(std::move(value));
    }
    template <class U = T>
    requires std::is_void_v<U>
    bool complete() const {
        auto keep = state_;
        return keep->setValue({});
    }
    bool completeError(std::exception_ptr error) const {
        auto keep = state_;
        return keep->setException(std::move(error));
    }
    template <class E>
    bool completeError(const E& error) const {
        return completeError(std::make_exception_ptr(error));
    }

    bool isCompleted() const { return state_->isReady(); }
    SharedTask<T> future() const { return SharedTask<T>(state_); }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace velqor
