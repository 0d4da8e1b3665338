#pragma once

#include <functional>
#include <map>
#include <memory>

#include "core/async/Subscription.h"

namespace velqor {

// A cancel request shared by whoever holds a copy: one side calls cancel(),
// the work checks isCancelled() or reacts in onCancel(). Cancelling twice
// does nothing more.
class CancellationToken {
  public:
    CancellationToken();

    void cancel() const;
    bool isCancelled() const;

    // Runs `callback` once when the token is cancelled (at once when it
    // already is). Destroying the handle first unregisters it.
    [[nodiscard]] Subscription onCancel(std::function<void()> callback) const;

  private:
    struct State {
        bool cancelled = false;
        quint64 nextId = 1;
        std::map<quint64, std::function<void()>> callbacks;
    };
    std::shared_ptr<State> state_;
};

}  // namespace velqor
