#pragma once

#include <QCoro/QCoroTask>
#include <deque>
#include <memory>

#include "core/async/Completer.h"
#include "core/async/Subscription.h"

namespace velqor {

// Turns for asynchronous steps that must not interleave: lock() resolves when
// the caller's turn comes, callers served in the order they asked, and the
// turn lasts until the returned Subscription ends (destroyed or cancelled).
// For one thread (the event loop's). A waiting or holding caller keeps the
// queue alive, so the mutex itself may go first.
//
//   auto turn = co_await mutex.lock();
//   ... co_await steps that see no other turn's writes in between ...
class AsyncMutex {
  public:
    QCoro::Task<Subscription> lock() { return lockOn(state_); }
    bool isLocked() const { return state_->held; }

  private:
    struct State {
        bool held = false;
        std::deque<Completer<void>> waiting;
    };

    static QCoro::Task<Subscription> lockOn(std::shared_ptr<State> state) {
        if (state->held) {
            Completer<void> turn;
            state->waiting.push_back(turn);
            co_await turn.future();
        }
        state->held = true;
        co_return Subscription([state] { release(state); });
    }

    static void release(const std::shared_ptr<State>& state) {
        if (state->waiting.empty()) {
            state->held = false;
            return;
        }
        // The turn passes straight on: `held` stays set.
        const auto next = state->waiting.front();
        state->waiting.pop_front();
        next.complete();
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace velqor
