#pragma once

#include "features/app/data/AppLifecycle.h"

namespace velqor::testing {

// A lifecycle whose state the test reports.
// No Q_OBJECT: it adds no signal of its own, and the support library does not
// see libApp's headers through moc.
class FakeAppLifecycle : public AppLifecycle {
  public:
    std::optional<AppLifecycleState> state() const override { return state_; }
    void report(AppLifecycleState state) {
        state_ = state;
        emit stateChanged(state);
    }
    void setInitial(std::optional<AppLifecycleState> state) { state_ = state; }

  private:
    std::optional<AppLifecycleState> state_;
};

}  // namespace velqor::testing
