#pragma once

#include "core/state/Notifier.h"

namespace velqor {

// A counter raised after each core set-up made at start-up or on return to
// the foreground and after each start request, so that every holder that
// follows a core stream opens it anew. Its value means nothing beyond having
// changed; it starts at 0.
class CoreRestartSignal : public Notifier<int> {
    Q_OBJECT

  public:
    // Adds 1 (every watcher is told) and returns the value before.
    int restart() {
        const int previous = state();
        setState(previous + 1);
        return previous;
    }

  protected:
    int build() override { return 0; }
};

}  // namespace velqor
