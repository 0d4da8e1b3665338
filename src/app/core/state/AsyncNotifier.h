#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/state/AsyncStateHolder.h"
#include "core/state/Ref.h"

namespace velqor {

// A holder object whose state is AsyncValue<T>, built by a coroutine
// (see Holders.h).
//
// Each build first sets loading (keeping the last data), then the task's
// value becomes data and its exception becomes error (keeping the last data).
// When a rebuild starts before an older build finished, the older result is
// dropped. The build coroutine must re-check after every co_await that it
// still counts: keep `Ref ref = this->ref();` before the first co_await and
// test `ref.mounted()` after each one (the notifier itself may be gone when
// it is false).
template <class T>
class AsyncNotifier : public AsyncStateHolder<T> {
  protected:
    virtual QCoro::Task<T> build() = 0;

  private:
    void performBuild() final {
        this->setLoading();
        const auto generation = ++generation_;
        try {
            drive(build(), QPointer<AsyncNotifier>(this), generation);
        } catch (...) {
            this->setError(AnyError::fromCurrentException());
        }
    }

    static QCoro::Task<void> drive(QCoro::Task<T> task, QPointer<AsyncNotifier> self,
                                   quint64 generation) {
        std::optional<AsyncValue<T>> outcome;
        try {
            outcome = AsyncValue<T>::data(co_await task);
        } catch (...) {
            outcome = AsyncValue<T>::error(AnyError::fromCurrentException());
        }
        if (self && self->generation_ == generation) {
            self->setState(std::move(*outcome));
        }
    }

    quint64 generation_ = 0;
};

}  // namespace velqor
