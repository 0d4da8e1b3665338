#pragma once

#include <chrono>

#include "core/state/Ref.h"

namespace velqor {

// Lifetime helpers for holders.
class RefLifeCycle {
  public:
    // Called from an auto-dispose holder's build with its own Ref: keeps the
    // holder alive for `duration` after its last listener leaves. A listener
    // that comes back within the duration cancels the countdown; each new
    // loss starts it again from zero. Timed by the container's scheduler.
    static void disposeDelay(const Ref& ref, std::chrono::milliseconds duration);
};

}  // namespace velqor
