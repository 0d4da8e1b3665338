#pragma once

#include <functional>

#include "core/state/Notifier.h"

namespace velqor {

// The notifier behind a Provider<T>: its build is the declaration's function.
template <class T>
class FunctionNotifier : public Notifier<T> {
  public:
    explicit FunctionNotifier(std::function<T(Ref)> build) : build_(std::move(build)) {}

  protected:
    T build() override { return build_(this->ref()); }

  private:
    std::function<T(Ref)> build_;
};

}  // namespace velqor
