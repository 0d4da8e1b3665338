#pragma once

#include <functional>

#include "core/state/AsyncNotifier.h"

namespace velqor {

// The notifier behind a FutureProvider<T>: its build is the declaration's coroutine.
template <class T>
class FunctionAsyncNotifier : public AsyncNotifier<T> {
  public:
    explicit FunctionAsyncNotifier(std::function<QCoro::Task<T>(Ref)> build)
        : build_(std::move(build)) {}

  protected:
    QCoro::Task<T> build() override { return build_(this->ref()); }

  private:
    std::function<QCoro::Task<T>(Ref)> build_;
};

}  // namespace velqor
