#pragma once

#include <utility>

#include "core/state/Notifier.h"

namespace velqor::testing {

// A notifier whose value the test sets: declare a NotifierProvider of it and
// point an overridden holder at it (`ref.watch(testHolder)`).
template <class T>
class TestValueNotifier : public Notifier<T> {
  public:
    explicit TestValueNotifier(T initial = T{}) : initial_(std::move(initial)) {}
    void set(T value) { this->setState(std::move(value)); }

  protected:
    T build() override { return initial_; }

  private:
    T initial_;
};

}  // namespace velqor::testing
