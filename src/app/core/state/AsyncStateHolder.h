#pragma once

#include <optional>
#include <stdexcept>

#include "core/async/Completer.h"
#include "core/async/SharedTask.h"
#include "core/error/AnyErrorException.h"
#include "core/state/AsyncValue.h"
#include "core/state/StateHolder.h"

namespace velqor {

// A notifier whose state is AsyncValue<T>: the common part of AsyncNotifier<T>
// and StreamNotifier<T>. Every state it takes keeps the last data
// (AsyncValue::withPrevious), so a reload or an error still shows it.
template <class T>
class AsyncStateHolder : public StateHolder<AsyncValue<T>> {
  public:
    using Value = T;

    // The value of the current build: at once when the state is data or
    // error (then the awaiter gets the error rethrown), otherwise when the
    // state next leaves loading. Prefer ProviderContainer::future and
    // Ref::watchFuture/readFuture, which also keep the holder alive.
    SharedTask<T> future() {
        const auto& state = this->currentState();
        if (!state || state->isLoading()) {
            if (!pending_) {
                pending_.emplace();
            }
            return pending_->future();
        }
        if (state->hasError()) {
            return SharedTask<T>::fromException(AnyErrorException::toExceptionPtr(*state->error()));
        }
        return SharedTask<T>::fromValue(*state->value());
    }

  protected:
    void setData(T value) { this->setState(AsyncValue<T>::data(std::move(value))); }
    void setError(AnyError error) { this->setState(AsyncValue<T>::error(std::move(error))); }
    void setLoading() { this->setState(AsyncValue<T>::loading()); }

    AsyncValue<T> merge(AsyncValue<T> next) const override {
        const auto& current = this->currentState();
        return current ? next.withPrevious(*current) : next;
    }

    // A new round starts when loading begins after a settled state, or when a
    // settled state replaces another; loading that settles only delivers.
    bool startsNewValue(const AsyncValue<T>* before, const AsyncValue<T>* after) const override {
        if (!before || !after) {
            return true;
        }
        return before->isLoading() == after->isLoading() ? !after->isLoading() : after->isLoading();
    }

  private:
    void settle() override {
        const auto& state = this->currentState();
        if (!pending_ || !state || state->isLoading()) {
            return;
        }
        auto pending = std::move(*pending_);
        pending_.reset();
        if (state->hasError()) {
            pending.completeError(AnyErrorException::toExceptionPtr(*state->error()));
        } else {
            pending.complete(*state->value());
        }
    }

    void willDispose() override {
        if (pending_) {
            auto pending = std::move(*pending_);
            pending_.reset();
            pending.completeError(std::make_exception_ptr(
                std::runtime_error(QStringLiteral("%1 was disposed before it had a value")
                                       .arg(this->holderName())
                                       .toStdString())));
        }
    }

    std::optional<Completer<T>> pending_;
};

}  // namespace velqor
