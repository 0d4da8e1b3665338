#pragma once

#include <functional>

#include "core/state/StreamNotifier.h"

namespace velqor {

// The notifier behind a StreamProvider<T>: its build is the declaration's function.
template <class T>
class FunctionStreamNotifier : public StreamNotifier<T> {
  public:
    explicit FunctionStreamNotifier(std::function<StreamPtr<T>(Ref)> build)
        : build_(std::move(build)) {}

  protected:
    StreamPtr<T> build() override { return build_(this->ref()); }

  private:
    std::function<StreamPtr<T>(Ref)> build_;
};

}  // namespace velqor
