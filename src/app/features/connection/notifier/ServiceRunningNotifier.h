#pragma once

#include "core/state/AsyncStateHolder.h"

namespace velqor {

// Whether the connection is up: true exactly while the connection state is
// data connected, false for any other status and on error; loading until the
// connection state has its first status.
class ServiceRunningNotifier : public AsyncStateHolder<bool> {
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY stateChanged)

  public:
    bool isRunning() const {
        const auto& state = currentState();
        return state && state->hasValue() && *state->value();
    }

  protected:
    void performBuild() override;
};

}  // namespace velqor
